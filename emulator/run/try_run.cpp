// The window-by-window check of `tessel-emulator try` (see try_run.h).
#include "emulator/run/try_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "emulator/text/text_format.h"
#include "emulator/text/printable_text.h"
#include "emulator/text/value_text.h"
#include "emulator/text/module_variable_names.h"
#include "monitor/conversions.h"

namespace {

// Scenario lines made by `try` are numbered from here, so that their events
// can be told apart.
constexpr int kFirstLine = 1;

// Builds a command with only its kind, line and text set; each caller fills in the panel, window
// or update count that the kind needs.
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
    // Events are walked in order. The step's own Action starts the count, and any later Action
    // ends it, so a change after that belongs to another step. Example: the action at update 40
    // and tessel_quorin_NN becoming 1 at update 43 give 3.
    for (const TimelineEvent& event : timeline.events) {
        if (event.kind == EventKind::Action) {
            if (started) return -1;  // the next action came first
            if (event.line == step.line) {
                started = true;
                actionUpdate = event.update;
            }
            continue;
        }
        // Only a change to the wanted value ends the search; a change to any other value is passed
        // over.
        if (started && event.kind == EventKind::ValueChange && event.name == status &&
            event.after == wanted) {
            return static_cast<int>(event.update - actionUpdate);
        }
    }
    return -1;
}

std::string Updates(int count) {
    // Examples: 1 gives "after 1 update", 3 gives "after 3 updates", and -1 gives "did not
    // follow".
    if (count < 0) return "did not follow";
    return "after " + std::to_string(count) + (count == 1 ? " update" : " updates");
}

// Pads to `width` columns; a title's UTF-8 letters take one column each.
std::string Pad(std::string text, std::size_t width) {
    const std::size_t columns = Utf8Columns(text);
    // Text already as wide as `width`, or wider, is left as it is, so a long entry pushes the next
    // column along rather than being cut.
    if (columns < width) text.append(width - columns, ' ');
    return text;
}

// Long enough for every rule of the count and for every Update script that
// writes a window_id_NN from the panel's load to have run.
int SettleUpdates(const PanelModel& model) {
    // Starts from the fixed settling length and lengthens it for the count rule and for each
    // Update script that writes window_id_NN at load. Writes that do not run at load, and scripts
    // of other kinds, leave it as it is.
    std::int64_t updates = kTrySettleUpdates;
    updates = std::max<std::int64_t>(updates, model.count.updatesUntilRegistered + 1);
    for (const WindowIdWrite& write : model.windowIdWrites) {
        if (!write.runsAtLoad) continue;
        const GaugeScript& script = model.files[write.file].gauge.scripts[write.use->script];
        if (script.kind != ScriptKind::Update) continue;
        const std::int64_t due = FirstUpdateDue(script.hasFrequency, script.frequency, kGaugeUpdateRate);
        // At most a minute of updates waited for one slow script.
        constexpr std::int64_t kMostUpdates = std::int64_t{60} * 18;
        // Example: a script first due at update 100 makes the settling 101 updates, while one due
        // at update 5000 is capped at 1080 (60 × 18).
        updates = std::max<std::int64_t>(updates, std::min<std::int64_t>(due + 1, kMostUpdates));
    }
    return static_cast<int>(updates);
}

std::string Where(const VariableUse& use) { return FormatLocation(use.where) + ": "; }

// Why window_id_NN was not written during the settling.
void JudgeUnwritten(const PanelModel& model, TryRow& row, int updates) {
    // The checks go in order of precedence, and the first that applies gives the verdict. A write
    // that never runs gives Unknown with its reason. A write that runs, but not at load, gives
    // NotSet. Writes that should have run at load but did not within `updates` give NotSet. Unread
    // gauge files give Unknown. Last, no write at all gives NotSet.
    const std::vector<const WindowIdWrite*> writes = model.WritesOf(row.window);
    for (const WindowIdWrite* write : writes) {
        if (write->runs) continue;
        row.verdict = TryVerdict::Unknown;
        row.reason = Where(*write->use) + write->whyNot;
        // The ident word is appended only when the write's use names one.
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

// The scripts that read tessel_quorin_NN at `window`: each Visible script
// once for each placement of its gauge, as the run labels them.
std::vector<TryReader> ReadersOf(const PanelSetup& panel, int window) {
    // A Value script, or any other non-Visible read, gives one reader marked valueScript. A
    // Visible script gives one labelled reader for each PanelScriptSetup at its file and line, and
    // none when the panel places it nowhere.
    std::vector<TryReader> readers;
    const PanelModel& model = *panel.model;
    for (const ModelGaugeFile& file : model.files) {
        for (const VariableUse& use : file.uses) {
            if (use.isWrite || PublishedWindowOf(use.name, ModuleVariableFamily::Status) != window)
                continue;
            const GaugeScript& script = file.gauge.scripts[use.script];
            TryReader reader;
            reader.where = use.where;
            if (script.kind != ScriptKind::Visible) {
                reader.valueScript = true;
                readers.push_back(reader);
                continue;
            }
            for (const PanelScriptSetup& setup : panel.scripts) {
                if (setup.file != script.where.file || setup.line != script.where.line) continue;
                reader.label = setup.label;
                readers.push_back(reader);
            }
        }
    }
    return readers;
}

// Whether `label` was shown just before the action after `step` (1, 0, or
// -1 when the run showed no state of it by then; kLampStepNotRun when the
// run ended before the step's action).
int ShownAtEndOf(const Timeline& timeline, const TryStep& step, const std::string& label) {
    // Element events before the step's action count too, so a lamp that did not change during the
    // step keeps the state it had before. The last event for `label` before the next Action
    // decides the result.
    int shown = -1;
    bool started = false;
    for (const TimelineEvent& event : timeline.events) {
        if (event.kind == EventKind::Action) {
            if (started) break;
            // `started` is recomputed at each Action until one matches, so the actions of earlier
            // steps do not end the scan.
            started = event.line == step.line;
            continue;
        }
        if ((event.kind == EventKind::ElementShown || event.kind == EventKind::ElementHidden) &&
            event.detail == label)
            shown = event.kind == EventKind::ElementShown ? 1 : 0;
    }
    return started ? shown : kLampStepNotRun;
}

// The write of window_id_NN in force: the last one that a run executes and
// no later write of its own script replaces.
const WindowIdWrite* WriteInForce(const PanelModel& model, int window) {
    // Keeps the last qualifying write in WritesOf order. It is nullptr when no write runs at load
    // unreplaced, which makes AddRunFindings skip the row.
    const WindowIdWrite* inForce = nullptr;
    for (const WindowIdWrite* write : model.WritesOf(window)) {
        if (write->runsAtLoad && !write->superseded) inForce = write;
    }
    return inForce;
}

// What only the run tells: a window that did not follow, or a computed
// ident that named no window. Nothing when the module's gauge is not
// updated at load: the placement's warning says why then.
void AddRunFindings(const PanelModel& model, TryResult& result) {
    if (!ModuleUpdatedAtLoad(model)) return;
    for (const TryRow& row : result.rows) {
        const WindowIdWrite* write = WriteInForce(model, row.window);
        if (write == nullptr) continue;
        const std::string id = WindowIdName(row.window);
        // The three cases are checked in this order, and a row matches at most one: a row that did
        // not follow; a window never written because its write is conditional; a computed
        // identifier that folds to no panel window. A row that matches none gets no finding.
        if (row.verdict == TryVerdict::NotFollowed) {
            result.findings.push_back(
                MakeFinding(FindingRuleId::NotFollowed, write->use->where,
                            id + " names " + row.windowText + ": when that window opened, " +
                                StatusName(row.window) + " " +
                                (row.openedAfter >= 0 ? "became 1 " + Updates(row.openedAfter)
                                                      : "did not become 1") +
                                "; when it closed, it " +
                                (row.closedAfter >= 0 ? "became 0 " + Updates(row.closedAfter)
                                                      : "did not become 0") +
                                ", within " + std::to_string(kTrySettleUpdates) + " updates"));
        } else if (!row.written && write->use->conditional) {
            result.findings.push_back(MakeFinding(
                FindingRuleId::NotFollowed, write->use->where,
                id + " was never written in the run: the condition around its write did not hold, so " +
                    StatusName(row.window) + " follows window 0 (MAIN_PANEL)"));
        } else if (row.verdict == TryVerdict::NoSuchWindow && !write->use->constantKnown) {
            result.findings.push_back(MakeFinding(FindingRuleId::ComputedIdentNoWindow,
                                                  write->use->where,
                                                  id + " is computed as " + row.windowText +
                                                      " in the run, which no window of the panel has "
                                                      "as ident"));
        }
    }
}

// Any negative value reads as "never drawn". ReaderText tests kLampStepNotRun before calling this.
std::string LampState(int shown) { return shown < 0 ? "never drawn" : shown == 1 ? "shown" : "hidden"; }

// "read at FILE:LINE (lamps Element "GPS"): shown while open, hidden while closed: followed"
std::string ReaderText(const TryReader& reader) {
    std::string text = "read at " + FormatLocation(reader.where);
    if (reader.valueScript) return text + ": a Value script, whose value the run does not draw";
    text += " (" + reader.label + "): ";
    if (reader.shownWhileOpen == kLampStepNotRun) return text + "the run ended before the window opened";
    text += LampState(reader.shownWhileOpen) + " while open";
    if (reader.shownWhileClosed == kLampStepNotRun)
        return text + "; the run ended before the window closed";
    text += ", " + LampState(reader.shownWhileClosed) + " while closed";
    // A lamp follows only when it is shown while open and hidden while closed. "Never drawn" in
    // either state counts as not following.
    const bool followed = reader.shownWhileOpen == 1 && reader.shownWhileClosed == 0;
    return text + (followed ? ": followed" : ": did not follow");
}

const char* VerdictText(TryVerdict verdict) {
    // Unknown, and any value the cases do not name, leaves the switch and gives "unknown".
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

// A result passes when CountFindings counts no errors among its findings; other findings do not
// fail it.
bool TryResult::Passes() const { return CountFindings(findings).errors == 0; }

void JudgeTriedWindows(const PanelModel& model, TryResult& result, const Timeline& timeline,
                       bool ended) {
    for (const TryStep& step : result.steps) {
        // Only measured steps are judged. The unmeasured close before, and reopen after, a window
        // that starts visible only prepare and restore the panel.
        if (!step.measured) continue;
        TryRow& row = result.rows[step.row];
        const int updates = UpdatesToFollow(timeline, step, row.window);
        (step.opens ? row.openedAfter : row.closedAfter) = updates;
        for (TryReader& reader : row.readers) {
            if (reader.valueScript) continue;
            (step.opens ? reader.shownWhileOpen : reader.shownWhileClosed) = ShownAtEndOf(timeline, step,
                                                                                          reader.label);
        }
    }
    // Rows without a panel window keep the verdict set while the rows were built (NoSuchWindow,
    // NotSet or Unknown). Example: openedAfter 2 with closedAfter -1 gives NotFollowed, or
    // Interrupted when `ended` says the run stopped early.
    for (TryRow& row : result.rows) {
        if (!row.panelHasWindow) continue;
        const bool followed = row.openedAfter >= 0 && row.closedAfter >= 0;
        row.verdict = followed ? TryVerdict::Followed
                      : ended  ? TryVerdict::Interrupted
                               : TryVerdict::NotFollowed;
    }
    AddRunFindings(model, result);
    SortFindings(result.findings, {model.path});
    // The panel load is kFirstLine in every run built here, so its reports are left out; they
    // reach the table as findings instead.
    for (const TimelineEvent& event : timeline.events) {
        // The load's notes are the findings' matter, said once above.
        if (event.kind == EventKind::ScriptReport && event.line != kFirstLine)
            result.runNotes.push_back(event.detail);
    }
}

void TitleAsTry(const TryResult& result, Timeline& timeline) {
    timeline.kind = RunKind::Try;
    // The windows that the panel's scripts use but did not write count as
    // named: their rows tell why.
    for (const TryRow& row : result.rows) {
        // Sorted, so the rows' window numbers join those already named in window order whatever
        // order the rows came in.
        if (!row.written) timeline.windowsNamed.push_back(row.window);
    }
    std::sort(timeline.windowsNamed.begin(), timeline.windowsNamed.end());
}

TryResult RunTry(const std::shared_ptr<const PanelSetup>& panel, const RunSettings& settings,
                 const ModuleDriver& driver, TryResult* progress) {
    // Built in `progress` until the second run starts; judged in a copy, so
    // that a fault reported later judges the progress afresh.
    TryResult own;
    // `result` refers to the caller's progress when one is given, so the caller sees rows and
    // steps as they are built. It is reset first, so a reused TryResult starts empty.
    TryResult& result = progress != nullptr ? *progress : own;
    result = TryResult{};
    const PanelModel& model = *panel->model;
    result.settleUpdates = SettleUpdates(model);
    result.findings = ModuleFindings(model);
    int line = kFirstLine;
    // This first run only settles the panel, to learn how many windows the module watches and
    // which window_id_NN values were written. Only those are kept from its timeline.
    const Timeline settled = RunScenario(Settling(panel, result.settleUpdates, line), settings, driver,
                                         nullptr);
    result.windowCount = settled.windowCount;

    // Line numbering restarts so that the second run's settling has the same lines as the first,
    // with the load on kFirstLine, the line JudgeTriedWindows leaves out of the run notes.
    line = kFirstLine;
    std::vector<ScenarioCommand> commands = Settling(panel, result.settleUpdates, line);
    std::vector<TryStep>& steps = result.steps;
    for (int window = 0; window < settled.windowCount; ++window) {
        const auto at = static_cast<std::size_t>(window);
        const bool written = at < settled.windowIdentifiersWritten.size() &&
                             settled.windowIdentifiersWritten[at];
        // A window that the settling did not write, and that no gauge writes or reads, gets no
        // row.
        if (!written && !model.Written(window) && !model.StatusRead(window)) continue;
        TryRow row;
        row.window = window;
        row.written = written;
        // An unwritten window has no identifier to open, so it gets a reason instead of steps.
        if (!written) {
            row.windowText = "-";
            JudgeUnwritten(model, row, result.settleUpdates);
            result.rows.push_back(row);
            continue;
        }
        const double identifier = settled.windowIdentifiers[at];
        row.identifier = identifier;
        row.windowText = FormatValue(identifier);
        // The row starts as NoSuchWindow. JudgeTriedWindows replaces the verdict only when a panel
        // window matches.
        row.verdict = TryVerdict::NoSuchWindow;
        // The window the module asks about: the value folded as it folds it.
        const std::uint16_t folded = WindowIdentifierFromValue(identifier);
        // The folded identifier is looked up by its decimal text. For example, a value of 65537.5
        // folds to 1 and is searched for as "1".
        const PanelWindowSetup* found = FindPanelWindow(*panel, std::to_string(folded), false);
        // This is the row's position once it is pushed below; the steps record it to find their
        // row.
        const std::size_t index = result.rows.size();
        if (found != nullptr) {
            row.panelHasWindow = true;
            row.windowText = DescribePanelWindow(*found);
            row.readers = ReadersOf(*panel, window);
            const std::uint32_t id = found->identifier;
            // A window the panel starts visible is first closed, unmeasured, so that the measured
            // open is a real change. It is reopened after the measured close so that later rows
            // see the panel as loaded. A visible window thus takes four steps and eight lines, and
            // a hidden one two steps and four lines.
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
    TryResult judged = result;
    // The second run replays the settling and then every window step in one pass. Its timeline is
    // kept with the result.
    judged.timeline = RunScenario(commands, settings, driver, nullptr);
    // `ended` is false because this run returned, so a window that did not follow within its wait
    // is NotFollowed rather than Interrupted.
    JudgeTriedWindows(model, judged, judged.timeline, false);
    TitleAsTry(judged, judged.timeline);
    return judged;
}

std::string FormatTryTable(const TryResult& result) {
    std::string table;
    // Findings and run notes come first, even when the early returns below leave out the table.
    for (const Finding& finding : result.findings) table += FormatFinding(finding) + "\n";
    for (const std::string& note : result.runNotes) table += LabelledFinding("note", note) + "\n";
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
    // The window column is at least 30 wide. Example: a longest window text of 40 columns makes it
    // 42; texts up to 28 columns leave it at 30.
    for (const TryRow& row : result.rows)
        windowWidth = std::max(windowWidth, Utf8Columns(row.windowText) + 2);
    table += Pad("NN", 5) + Pad("window", windowWidth) + Pad("opening", 22) + Pad("closing", 22) +
             "verdict\n";
    int followed = 0;
    for (const TryRow& row : result.rows) {
        char number[16];
        // `%02d` gives two digits for windows 0 to 9 ("03"). If snprintf reports failure, the
        // plain number is used instead.
        const int length = std::snprintf(number, sizeof number, "%02d", row.window);
        std::string line = Pad(length > 0 ? std::string(number) : std::to_string(row.window), 5);
        line += Pad(row.windowText, windowWidth);
        switch (row.verdict) {
        case TryVerdict::Followed:
        case TryVerdict::NotFollowed:
            line += Pad(Updates(row.openedAfter), 22) + Pad(Updates(row.closedAfter), 22) +
                    VerdictText(row.verdict);
            // The module followed, but no script shows it: a lamp that reads a
            // misspelt name, say, whose finding above gives the verdict.
            if (row.Followed() && row.readers.empty()) line += "; no lamp reads it";
            break;
        // A window with no matching panel window was never opened, so it has no opening or closing
        // columns.
        case TryVerdict::NoSuchWindow:
            line += std::string(VerdictText(row.verdict)) + ": not followed";
            break;
        case TryVerdict::Interrupted: line += VerdictText(row.verdict); break;
        case TryVerdict::NotSet:
        case TryVerdict::Unknown:
            // NotSet and Unknown carry the reason that JudgeUnwritten wrote.
            line += std::string(VerdictText(row.verdict)) + ": " + row.reason;
            break;
        }
        if (row.Followed()) ++followed;
        table += line + "\n";
        // Each reader is listed on its own indented line under its row, whatever the verdict.
        for (const TryReader& reader : row.readers) table += "       " + ReaderText(reader) + "\n";
    }
    // The count is of rows, not of watched windows. Rows leave out windows that no gauge touches,
    // so the two numbers can differ.
    table += std::to_string(followed) + " of " +
             Plural(static_cast<long long>(result.rows.size()), "window", "windows") +
             " followed; the module watches " + std::to_string(result.windowCount) + "\n";
    return table;
}
