// Reading a scenario's panel (see scenario_panel.h).
#include "emulator/run/scenario_panel.h"

#include <algorithm>

#include "emulator/run/panel_setup.h"
#include "emulator/files/file_text.h"

// Walks the commands once, in order, so a window line is resolved against the last panel read
// before it; window lines before any panel that could be read keep their numbers.
bool ResolveScenarioPanel(ParsedScenario& parsed, const std::string& scenarioPath) {
    const std::string folder = FolderOf(scenarioPath);
    std::shared_ptr<const PanelSetup> panel;
    // Parse errors already present do not count against the result; only faults added here make it
    // false.
    const std::size_t errorsBefore = parsed.errors.size();
    for (ScenarioCommand& command : parsed.commands) {
        if (command.kind == CommandKind::LoadPanel) {
            std::vector<std::string> gaugeFolders;
            gaugeFolders.reserve(command.gaugeFolders.size());
            for (const std::string& written : command.gaugeFolders) {
                // Each gauge folder, like the panel path, is taken relative to the scenario's
                // folder.
                gaugeFolders.push_back(JoinPath(folder, written));
            }
            auto setup = std::make_shared<PanelSetup>();
            std::string error;
            if (!LoadPanelSetup(JoinPath(folder, command.path), gaugeFolders, HiddenWindowView::Strict,
                                *setup, error)) {
                parsed.errors.push_back({command.line, "cannot read the panel: " + error});
                // A panel that fails leaves this command's panel null and keeps any panel read
                // earlier for later lines.
                continue;
            }
            panel = setup;
            command.panel = setup;
        } else if (command.windowFromPanel && panel) {
            // An empty name means a number was written: window 5 is looked up as "5".
            const std::string name = command.windowName.empty() ? std::to_string(command.window)
                                                                : command.windowName;
            const PanelWindowSetup* window = FindPanelWindow(*panel, name, command.windowNameQuoted);
            if (window == nullptr) {
                parsed.errors.push_back(
                    {command.line, "no window of the panel has the " +
                                       std::string(command.windowNameQuoted ? "title \"" : "ident ") +
                                       name + (command.windowNameQuoted ? "\"" : "")});
                continue;
            }
            // The panel's own identifier replaces the number or name given.
            command.window = window->identifier;
        }
    }
    // Errors in line order, with those of the parse.
    std::stable_sort(parsed.errors.begin(), parsed.errors.end(),
                     [](const ScenarioError& a, const ScenarioError& b) { return a.line < b.line; });
    return parsed.errors.size() == errorsBefore;
}
