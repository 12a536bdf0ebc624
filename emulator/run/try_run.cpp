// The window-by-window check of `tessel-emulator try` (see try_run.h).
#include "emulator/run/try_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "emulator/text/text_format.h"
#include "emulator/text/printable_text.h"
#include "emulator/text/value_text.h"
#include "emulator/text/module_variable_names.h"

namespace {

// Scenario lines made by `try` are numbered from here, so that their events
// can be told apart.
constexpr int kFirstLine = 1;

ScenarioCommand Command(CommandKind kind, int line, const std::string& text) {
    ScenarioCommand command;
    command.kind = kind;
    command.line = line;
    command.text = text;
    return command;
}

std::vector<ScenarioCommand> Settling(const std::shared_ptr<const PanelSetup>& panel, int updates,
                                      int& line) {
    std::vector<ScenarioCommand> commands;
    ScenarioCommand load = Command(CommandKind::LoadPanel, line++, "panel \"" + panel->path + "\"");
    load.panel = panel;
    commands.push_back(load);
    commands.push_back(Command(CommandKind::StartUpdates, line++, "updates start"));
    ScenarioCommand wait = Command(CommandKind::WaitUpdates, line++,
                                   "wait " + std::to_string(updates) + " updates");
    wait.updates = updates;
    commands.push_back(wait);
    return commands;
}

void AddWindowStep(std::vector<ScenarioCommand>& commands, std::vector<TryStep>& steps, int& line,
                   std::size_t row, std::uint32_t identifier, bool open, bool measured,
                   const std::string& windowText) {
    const CommandKind kind = open ? CommandKind::ShowWindow : CommandKind::HideWindow;
    ScenarioCommand command = Command(kind, line, std::string(open ? "open " : "close ") + windowText);
    command.window = identifier;
    commands.push_back(command);
    steps.push_back(TryStep{line, row, open, measured});
    ++line;
    ScenarioCommand wait = Command(CommandKind::WaitUpdates, line++, "");
    wait.updates = kTrySettleUpdates;
    commands.push_back(wait);
}

// Updates from a step's action until its tessel_quorin_NN took the value
// the step asks for, before the next action; -1 when it never did.
int UpdatesToFollow(const Timeline& timeline, const TryStep& step, int window) {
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

// Long enough for every rule of the count and for every Update script that
// writes a window_id_NN from the panel's load to have run.
int SettleUpdates(const PanelModel& model) {
    std::int64_t updates = kTrySettleUpdates;
    updates = std::max<std::int64_t>(updates, model.count.updatesUntilRegistered + 1);
    for (const WindowIdWrite& write : model.windowIdWrites) {
        if (!write.runsAtLoad) continue;
        const GaugeScript& script = model.files[write.file].gauge.scripts[write.use->script];
        if (script.kind != ScriptKind::Update) continue;
        const std::int64_t due = FirstUpdateDue(script.hasFrequency, script.frequency, kGaugeUpdateRate);
        // At most a minute of updates waited for one slow script.
        constexpr std::int64_t kMostUpdates = std::int64_t{60} * 18;
        updates = std::max<std::int64_t>(updates, std::min<std::int64_t>(due + 1, kMostUpdates));
    }
    return static_cast<int>(updates);
}

std::string Where(const VariableUse& use) { return FormatLocation(use.where) + ": "; }

// Why window_id_NN was not written during the settling.
void JudgeUnwritten(const PanelModel& model, TryRow& row, int updates) {
    const std::vector<const WindowIdWrite*> writes = model.WritesOf(row.window);
    for (const WindowIdWrite* write : writes) {
        if (write->runs) continue;
        row.verdict = TryVerdict::Unknown;
        row.reason = Where(*write->use) + write->whyNot;
        if (!write->use->identWord.empty()) row.reason += " (" + IdentWordText(*write->use) + ")";
        return;
    }
    for (const WindowIdWrite* write : writes) {
        if (write->runsAtLoad) continue;
        row.verdict = TryVerdict::NotSet;
        row.reason = Where(*write->use) + write->whyNot;
        return;
    }
    if (!writes.empty()) {
        row.verdict = TryVerdict::NotSet;
        row.reason = Where(*writes.front()->use) + "the write never ran in " +
                     Plural(updates, "update", "updates");
        return;
    }
    if (!model.UnreadableLines().empty()) {
        row.verdict = TryVerdict::Unknown;
        row.reason = "no gauge that was read writes " + WindowIdName(row.window) +
                     "; one of those not read may (see the note above)";
        return;
    }
    row.verdict = TryVerdict::NotSet;
    row.reason = UnsetWindowText(row.window);
}

// Writes that the module never reads, and faults of the module's line.
std::vector<std::string> ProblemsOf(const PanelModel& model, int count) {
    std::vector<std::string> problems;
    const PanelGaugeLine* line = model.ChosenLine();
    if (line == nullptr) {
        problems.push_back(model.path + ": no gauge line places " + kModuleGaugeLine);
    } else if (model.count.textLeftOut) {
        problems.push_back(FormatLocation(line->where) + ": " + TextLeftOutText(model.count));
    }

    for (const WindowIdWrite& write : model.windowIdWrites) {
        if (!write.name.published) {
            problems.push_back(Where(*write.use) + NeverPublishedText(write.use->name, write.name));
        } else if (count > 0 && write.name.index >= count) {
            ModelCount settled = model.count;
            settled.count = count;
            problems.push_back(Where(*write.use) +
                               BeyondCountText(write.use->name, write.name, settled));
        }
    }
    return problems;
}

const char* VerdictText(TryVerdict verdict) {
    switch (verdict) {
    case TryVerdict::Followed: return "followed";
    case TryVerdict::NotFollowed: return "NOT FOLLOWED";
    case TryVerdict::NoSuchWindow: return "no window of the panel has this ident";
    case TryVerdict::NotSet: return "not set";
    case TryVerdict::Interrupted: return "not tried through: the run ended first";
    case TryVerdict::Unknown: break;
    }
    return "unknown";
}

}  // namespace

bool TryResult::AllFollowed() const {
    if (rows.empty() || !problems.empty()) return false;
    for (const TryRow& row : rows) {
        if (!row.Followed()) return false;
    }
    return true;
}

void JudgeTriedWindows(TryResult& result, const Timeline& timeline, bool ended) {
    for (const TryStep& step : result.steps) {
        if (!step.measured) continue;
        TryRow& row = result.rows[step.row];
        const int updates = UpdatesToFollow(timeline, step, row.window);
        (step.opens ? row.openedAfter : row.closedAfter) = updates;
    }
    for (TryRow& row : result.rows) {
        if (!row.panelHasWindow) continue;
        const bool followed = row.openedAfter >= 0 && row.closedAfter >= 0;
        row.verdict = followed ? TryVerdict::Followed
                      : ended  ? TryVerdict::Interrupted
                               : TryVerdict::NotFollowed;
    }
}

void TitleAsTry(const TryResult& result, Timeline& timeline) {
    timeline.kind = RunKind::Try;
    // The windows that the panel's scripts use but did not write count as
    // named: their rows tell why.
    for (const TryRow& row : result.rows) {
        if (!row.written) timeline.windowsNamed.push_back(row.window);
    }
    std::sort(timeline.windowsNamed.begin(), timeline.windowsNamed.end());
}

TryResult RunTry(const std::shared_ptr<const PanelSetup>& panel, const RunSettings& settings,
                 const ModuleDriver& driver, TryResult* progress) {
    TryResult own;
    TryResult& result = progress != nullptr ? *progress : own;
    result = TryResult{};
    const PanelModel& model = *panel->model;
    result.settleUpdates = SettleUpdates(model);
    int line = kFirstLine;
    const Timeline settled = RunScenario(Settling(panel, result.settleUpdates, line), settings, driver,
                                         nullptr);
    result.windowCount = settled.windowCount;
    result.problems = ProblemsOf(model, settled.windowCount);
    const std::string placement = ModulePlacementWarning(model);
    if (!placement.empty()) {
        result.warnings.push_back(
            FormatLocation(model.GaugeOf(model.lines[model.placements.front()]).where) + ": " +
            placement);
    }

    line = kFirstLine;
    std::vector<ScenarioCommand> commands = Settling(panel, result.settleUpdates, line);
    std::vector<TryStep>& steps = result.steps;
    for (int window = 0; window < settled.windowCount; ++window) {
        const auto at = static_cast<std::size_t>(window);
        const bool written = at < settled.windowIdentifiersWritten.size() &&
                             settled.windowIdentifiersWritten[at];
        if (!written && model.WritesOf(window).empty() && !model.StatusRead(window)) continue;
        TryRow row;
        row.window = window;
        row.written = written;
        if (!written) {
            row.windowText = "-";
            JudgeUnwritten(model, row, result.settleUpdates);
            result.rows.push_back(row);
            continue;
        }
        const double identifier = settled.windowIdentifiers[at];
        row.identifier = identifier;
        row.windowText = FormatValue(identifier);
        row.verdict = TryVerdict::NoSuchWindow;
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
    result.settled = true;
    result.timeline = RunScenario(commands, settings, driver, nullptr);
    JudgeTriedWindows(result, result.timeline, false);
    TitleAsTry(result, result.timeline);
    return result;
}

std::string FormatTryTable(const TryResult& result) {
    std::string table;
    for (const std::string& warning : result.warnings)
        table += LabelledFinding("warning", warning) + "\n";
    for (const std::string& problem : result.problems)
        table += LabelledFinding("problem", problem) + "\n";
    if (result.windowCount == 0) {
        return table + "the module settled no window count: no window is watched\n";
    }
    if (result.rows.empty()) {
        return table +
               "no gauge writes or reads a window_id_NN or tessel_quorin_NN below the count: no "
               "window to open\n";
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
        line += Pad(row.windowText, windowWidth);
        switch (row.verdict) {
        case TryVerdict::Followed:
        case TryVerdict::NotFollowed:
            line += Pad(Updates(row.openedAfter), 22) + Pad(Updates(row.closedAfter), 22) +
                    VerdictText(row.verdict);
            break;
        case TryVerdict::NoSuchWindow:
            line += std::string(VerdictText(row.verdict)) + ": not followed";
            break;
        case TryVerdict::Interrupted: line += VerdictText(row.verdict); break;
        case TryVerdict::NotSet:
        case TryVerdict::Unknown:
            line += std::string(VerdictText(row.verdict)) + ": " + row.reason;
            break;
        }
        if (row.Followed()) ++followed;
        table += line + "\n";
    }
    table += std::to_string(followed) + " of " +
             Plural(static_cast<long long>(result.rows.size()), "window", "windows") +
             " followed; the module watches " + std::to_string(result.windowCount) + "\n";
    return table;
}
