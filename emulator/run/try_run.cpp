// The window-by-window check of `tessel-emulator try` (see try_run.h).
#include "emulator/run/try_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "emulator/text/printable_text.h"
#include "emulator/text/value_text.h"
#include "emulator/text/module_variable_names.h"

namespace {

// Scenario lines made by `try` are numbered from here, so that their events
// can be told apart.
constexpr int kFirstLine = 1;

struct Step {
    int line = 0;
    std::size_t row = 0;
    bool opens = false;
    bool measured = false;
};

ScenarioCommand Command(CommandKind kind, int line, const std::string& text) {
    ScenarioCommand command;
    command.kind = kind;
    command.line = line;
    command.text = text;
    return command;
}

std::vector<ScenarioCommand> Settling(const std::shared_ptr<const PanelSetup>& panel, int& line) {
    std::vector<ScenarioCommand> commands;
    ScenarioCommand load = Command(CommandKind::LoadPanel, line++, "panel \"" + panel->path + "\"");
    load.panel = panel;
    commands.push_back(load);
    commands.push_back(Command(CommandKind::StartUpdates, line++, "updates start"));
    ScenarioCommand wait = Command(CommandKind::WaitUpdates, line++,
                                   "wait " + std::to_string(kTrySettleUpdates) + " updates");
    wait.updates = kTrySettleUpdates;
    commands.push_back(wait);
    return commands;
}

void AddWindowStep(std::vector<ScenarioCommand>& commands, std::vector<Step>& steps, int& line,
                   std::size_t row, std::uint32_t identifier, bool open, bool measured,
                   const std::string& windowText) {
    const CommandKind kind = open ? CommandKind::ShowWindow : CommandKind::HideWindow;
    ScenarioCommand command = Command(kind, line, std::string(open ? "open " : "close ") + windowText);
    command.window = identifier;
    commands.push_back(command);
    steps.push_back(Step{line, row, open, measured});
    ++line;
    ScenarioCommand wait = Command(CommandKind::WaitUpdates, line++, "");
    wait.updates = kTrySettleUpdates;
    commands.push_back(wait);
}

// Updates from a step's action until its tessel_quorin_NN took the value
// the step asks for, before the next action; -1 when it never did.
int UpdatesToFollow(const Timeline& timeline, const Step& step, int window) {
    const std::string status = StatusName(window);
    const double wanted = step.opens ? 1.0 : 0.0;
    bool started = false;
    std::int64_t actionUpdate = 0;
    for (const TimelineEvent& event : timeline.events) {
        if (event.kind == EventKind::Action) {
            if (started) return -1;  // the next action came first
            if (event.line == step.line) {
                started = true;
                actionUpdate = event.update;
            }
            continue;
        }
        if (started && event.kind == EventKind::ValueChange && event.name == status &&
            event.after == wanted) {
            return static_cast<int>(event.update - actionUpdate);
        }
    }
    return -1;
}

std::string Updates(int count) {
    if (count < 0) return "did not follow";
    return "after " + std::to_string(count) + (count == 1 ? " update" : " updates");
}

// Pads to `width` columns; a title's UTF-8 letters take one column each.
std::string Pad(std::string text, std::size_t width) {
    const std::size_t columns = Utf8Columns(text);
    if (columns < width) text.append(width - columns, ' ');
    return text;
}

}  // namespace

bool TryResult::AllFollowed() const {
    if (rows.empty()) return false;
    for (const TryRow& row : rows) {
        if (!row.Followed()) return false;
    }
    return true;
}

TryResult RunTry(const std::shared_ptr<const PanelSetup>& panel, const RunSettings& settings,
                 const ModuleDriver& driver) {
    TryResult result;
    int line = kFirstLine;
    const Timeline settled = RunScenario(Settling(panel, line), settings, driver, nullptr);
    result.windowCount = settled.windowCount;

    line = kFirstLine;
    std::vector<ScenarioCommand> commands = Settling(panel, line);
    std::vector<Step> steps;
    for (int window = 0; window < settled.windowCount; ++window) {
        const double identifier = settled.windowIdentifiers[static_cast<std::size_t>(window)];
        if (std::isnan(identifier)) continue;  // no gauge wrote window_id_NN
        TryRow row;
        row.window = window;
        row.identifier = identifier;
        row.windowText = FormatValue(identifier);
        const PanelWindowSetup* found = identifier >= 0.0 && identifier <= 4294967295.0 &&
                                                identifier == std::trunc(identifier)
                                            ? FindPanelWindow(*panel, FormatValue(identifier), false)
                                            : nullptr;
        const std::size_t index = result.rows.size();
        if (found != nullptr) {
            row.panelHasWindow = true;
            row.windowText = DescribePanelWindow(*found);
            const std::uint32_t id = found->identifier;
            if (found->visible)
                AddWindowStep(commands, steps, line, index, id, false, false, row.windowText);
            AddWindowStep(commands, steps, line, index, id, true, true, row.windowText);
            AddWindowStep(commands, steps, line, index, id, false, true, row.windowText);
            if (found->visible)
                AddWindowStep(commands, steps, line, index, id, true, false, row.windowText);
        }
        result.rows.push_back(row);
    }
    result.timeline = RunScenario(commands, settings, driver, nullptr);
    for (const Step& step : steps) {
        if (!step.measured) continue;
        TryRow& row = result.rows[step.row];
        const int updates = UpdatesToFollow(result.timeline, step, row.window);
        (step.opens ? row.openedAfter : row.closedAfter) = updates;
    }
    return result;
}

std::string FormatTryTable(const TryResult& result) {
    std::string table;
    if (result.windowCount == 0) {
        return "the module settled no window count: no window is watched\n";
    }
    if (result.rows.empty()) {
        return "no gauge wrote a window_id_NN variable: no window to open\n";
    }
    // The window column as wide as its longest entry, titles included.
    std::size_t windowWidth = 30;
    for (const TryRow& row : result.rows)
        windowWidth = std::max(windowWidth, Utf8Columns(row.windowText) + 2);
    table += Pad("NN", 5) + Pad("window", windowWidth) + Pad("opening", 22) + Pad("closing", 22) +
             "verdict\n";
    int followed = 0;
    for (const TryRow& row : result.rows) {
        char number[16];
        const int length = std::snprintf(number, sizeof number, "%02d", row.window);
        std::string line = Pad(length > 0 ? std::string(number) : std::to_string(row.window), 5);
        if (!row.panelHasWindow) {
            line += Pad(row.windowText, windowWidth) +
                    "no window of the panel has this ident: not followed";
        } else {
            line += Pad(row.windowText, windowWidth) + Pad(Updates(row.openedAfter), 22) +
                    Pad(Updates(row.closedAfter), 22) + (row.Followed() ? "followed" : "NOT FOLLOWED");
        }
        if (row.Followed()) ++followed;
        table += line + "\n";
    }
    table += std::to_string(followed) + " of " +
             Plural(static_cast<long long>(result.rows.size()), "window", "windows") +
             " followed; the module watches " + std::to_string(result.windowCount) + "\n";
    return table;
}
