// The findings about the module, from the panel model, in the order the
// simulator meets the files: the windows, the module's placements and the
// count, the gauges and the names their scripts read and write.
#include "emulator/panel/panel_findings.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "emulator/panel/module_line.h"
#include "emulator/panel/window_idents.h"
#include "emulator/text/edit_distance.h"
#include "emulator/text/printable_text.h"
#include "emulator/text/text_encoding.h"
#include "emulator/text/value_text.h"
#include "monitor/conversions.h"
#include "monitor/state.h"

namespace {

// Wraps the printable excerpt of `text` in double quotes, so every finding shows file text the
// same way, whatever bytes it holds.
std::string Quoted(const std::string& text) { return "\"" + PrintableExcerpt(text) + "\""; }

// What is wrong with a line that comes near the module's gauge line.
std::string NearMissReason(const PanelGaugeLine& line) {
    // The checks run in a set order and the first match wins. A lower-cased module name holding
    // "_x86" or "x32" is called 32-bit even if it also holds a folder or lacks the '!'. A name
    // with a folder is reported before a missing '!'.
    const std::string module = LowerAscii(line.module);
    if (module.find("_x86") != std::string::npos || module.find("x32") != std::string::npos) {
        return "that names a 32-bit module; the 64-bit one is " + std::string(kModuleFileName);
    }
    // A forward or back slash anywhere in the module part counts as a folder.
    if (module.find('/') != std::string::npos || module.find('\\') != std::string::npos)
        return "the module's name holds a folder; the simulator then looks for the DLL in that folder";
    // Without '!' the whole first field is the module, so nothing can be said about the gauge
    // part.
    if (!line.hasBang)
        return "it has no \"!" + std::string(kModuleGaugeName) + "\" after the module's name";
    // The written name differs from kModuleFileName even ignoring case. Yet ModuleFileNameOf maps
    // it onto exactly that name, so only the extension stands between them.
    if (!EqualsIgnoringCase(line.module, kModuleFileName) &&
        ModuleFileNameOf(line.module) == kModuleFileName)
        return "the module's name ends in the file's extension, which the simulator adds itself";
    // Any other difference in the module part is put down to spelling.
    if (!EqualsIgnoringCase(line.module, kModuleFileName)) return "the module's name is misspelt";
    // Reached only when the module part matches ignoring case, so what is left to blame is the
    // part after '!'.
    return "the gauge's name is misspelt";
}

// Whether two placements of the module's gauge settle the same count,
// whichever is updated first: the same text, or two texts whose leading
// numbers the module reads alike ("40" and "40 ; same as the 2D panel").
bool SettleTheSameCount(const PanelGaugeLine& a, const PanelGaugeLine& b) {
    // One placement with a sixth field and one without never count as alike. Two placements that
    // both leave it out have equal empty texts and so count as alike on the next line.
    if (a.hasParameterText != b.hasParameterText) return false;
    if (a.parameterText == b.parameterText) return true;
    // Texts differ and one is empty: only an empty text written out can meet here, and it is not
    // compared by number.
    if (a.parameterText.empty() || b.parameterText.empty()) return false;
    // Both texts are non-empty and differ, so the counts the module would take from them decide,
    // e.g. "40" and "40 ; same as the 2D panel" both give the same leading number.
    return WindowCountFromText(a.parameterText.c_str()) == WindowCountFromText(b.parameterText.c_str());
}

// Either the quoted parameter text or the words "left out", for messages that set two placements
// side by side.
std::string TextOf(const PanelGaugeLine& line) {
    return line.hasParameterText ? Quoted(line.parameterText) : std::string("left out");
}

// Walks one PanelModel once and gathers findings in the order Run calls its checks. It keeps the
// set of watched idents and the near-miss line that later checks consult.
class FindingsBuilder {
public:
    explicit FindingsBuilder(const PanelModel& model) : model_(model) {}

    // The order matters. CollectWatched must fill watchedIdents_ before CheckWindows asks Watched.
    // CheckPlacements sets namedNearMiss_ in ReportMissingPlacement before ReportNearMissLines
    // reads it. The findings vector is moved out, not copied.
    std::vector<Finding> Run() {
        CollectWatched();
        CheckWindows();
        CheckPlacements();
        CheckGaugeFiles();
        CheckCount();
        CheckVariables();
        return std::move(findings_);
    }

private:
    // Every finding goes through MakeFinding, so its rule and severity come from the rule table;
    // the suggestion defaults to none.
    void Add(FindingRuleId rule, const SourceLocation& where, std::string message,
             std::string suggestion = "") {
        findings_.push_back(MakeFinding(rule, where, std::move(message), std::move(suggestion)));
    }

    const PanelConfig& Panel() const { return model_.config; }

    // The idents written as constants into the window_id_NN the module
    // watches: a window with one of them is a watched window.
    void CollectWatched() {
        // Skips writes to names the module never publishes and writes whose value is computed. It
        // also skips indices at or past a settled count: with a count of 2, a write to index 3
        // watches nothing.
        for (const WindowIdWrite& write : model_.windowIdWrites) {
            if (!write.name.published || !write.use->constantKnown) continue;
            if (model_.count.settles && write.name.index >= model_.count.count) continue;
            // Idents are folded to 16 bits before they go in, and the set drops duplicates.
            watchedIdents_.insert(WindowIdentifierFromValue(write.use->constant));
        }
    }

    // Only a known, non-negative ident can be watched. Its low 16 bits are compared with the
    // folded set, so an ident of 65537 matches a watched 1.
    bool Watched(const PanelWindow& window) const {
        return window.identKnown && window.identValue >= 0 &&
               watchedIdents_.count(static_cast<std::uint16_t>(window.identValue & 0xFFFF)) > 0;
    }

    // The first 2D window of each number: found once, not for every title.
    std::map<int, const PanelWindow*> WindowsByNumber() const {
        // Virtual cockpits are left out. emplace keeps the first section of each number, so a
        // later [Window03] repeated in the file is never looked up here.
        std::map<int, const PanelWindow*> byNumber;
        for (const PanelWindow& window : Panel().windows) {
            if (!window.isVirtualCockpit) byNumber.emplace(window.number, &window);
        }
        return byNumber;
    }

    // Explains where the created windows stop. A count of 0 means the titles have no Window00.
    std::string GapText() const {
        const PanelConfig& panel = Panel();
        if (panel.createdWindowCount == 0)
            return "[Window Titles] has no Window00, and the SDK says no 2D window is created then";
        char name[32];
        // The last created window is one below the count: a count of 3 names "Window02". If
        // formatting fails, the name is left blank.
        const int written = std::snprintf(name, sizeof name, "Window%02d", panel.createdWindowCount - 1);
        return "[Window Titles] stops at the gap after " + std::string(written > 0 ? name : "") +
               ", and the SDK says windows past a gap are not created";
    }

    // Two passes. First, each title past the gap in the titles' numbering. Then each 2D section:
    // whether it is created, whether its ident is known and in range, and whether a created window
    // already has that ident.
    void CheckWindows() {
        const PanelConfig& panel = Panel();
        const std::map<int, const PanelWindow*> byNumber = WindowsByNumber();
        for (const PanelWindowTitle& title : panel.titles) {
            // Titles below createdWindowCount are created. With titles 0, 1 and 3 the count is 2,
            // so only title 3 is reported.
            if (title.number < panel.createdWindowCount) continue;
            // Shipped panels rely on windows past a gap: both tools take them as created.
            const auto numbered = byNumber.find(title.number);
            // A title may have no section of its number. It is then not watched, and no ident is
            // named.
            const PanelWindow* window = numbered == byNumber.end() ? nullptr : numbered->second;
            const bool watched = window != nullptr && Watched(*window);
            std::string what = "window " + std::to_string(title.number) + " (" + Quoted(title.title) +
                               ")";
            if (window != nullptr && window->hasIdent) what += ", ident " + window->identText + ",";
            // The watched variant adds that the module would answer 0 for a watched window that is
            // not created.
            Add(watched ? FindingRuleId::WatchedWindowPastTitlesGap : FindingRuleId::WindowPastTitlesGap,
                title.where,
                what + " may not be created: " + GapText() +
                    "; shipped panels rely on such windows, and " + "the tools take it as created" +
                    (watched ? "; a gauge watches it, so if it is not, the module answers 0 for it"
                             : ""),
                "number [Window Titles] without a gap");
        }
        // Maps each full ident value to the first created window that has it, to find repeats.
        std::map<std::int64_t, const PanelWindow*> idents;
        for (const PanelWindow& window : panel.windows) {
            if (window.isVirtualCockpit) continue;
            // A section the model does not take as created is reported. It is still checked below
            // for its ident, but kept out of the repeat check.
            if (!model_.Created(window)) {
                Add(Watched(window) ? FindingRuleId::WatchedWindowWithoutTitle
                                    : FindingRuleId::WindowWithoutTitle,
                    window.where,
                    "[" + window.section + "] has no title in [Window Titles], so it is never created");
            }
            if (!window.hasIdent) continue;
            // An unknown ident name ends the checks for this window: it has no value to
            // range-check or compare.
            if (!window.identKnown) {
                Add(FindingRuleId::UnknownIdentName, window.identWhere,
                    "ident " + Quoted(window.identText) +
                        " is no name the simulator knows, so no script can name this window; write a "
                        "number or a name such as MAIN_PANEL or GPS_PANEL");
                continue;
            }
            // An out-of-range ident is reported but still compared by its full value below. So
            // 65536 and 0 do not count as repeats here, though both fold to 0 in Watched.
            if (window.identValue < 0 || window.identValue > 0xFFFF) {
                Add(FindingRuleId::IdentOutOfRange, window.identWhere,
                    "ident " + window.identText +
                        " is outside 0 to 65535: the module folds an identifier to "
                        "16 bits, so it can never watch this window exactly");
            }
            if (!model_.Created(window)) continue;
            // fresh is false when an earlier created window has the same value. The message then
            // points at that window's ident line.
            const auto [entry, fresh] = idents.emplace(window.identValue, &window);
            if (!fresh) {
                const bool watched = Watched(window);
                Add(watched ? FindingRuleId::WatchedDuplicateIdent : FindingRuleId::DuplicateIdent,
                    window.identWhere,
                    "[" + window.section + "] has ident " + window.identText + ", as [" +
                        entry->second->section + "] has (" + FormatLocation(entry->second->identWhere) +
                        ")" +
                        (watched ? ": which of them the simulator answers for is not documented; the "
                                   "tools take the ident as shown while either window is shown"
                                 : "; no gauge watches that ident"));
            }
        }
    }

    // Indices here are positions in model_.lines. GaugeOf and WindowOf turn one into its panel
    // line and its section.
    const PanelGaugeLine& LineOf(std::size_t index) const { return model_.GaugeOf(model_.lines[index]); }
    const PanelWindow& WindowOfLine(std::size_t index) const {
        return model_.WindowOf(model_.lines[index]);
    }

    void CheckPlacements() {
        // Each placement in a section that is never created gets its own finding, before any other
        // placement check.
        for (const std::size_t index : model_.placementsNotCreated) {
            Add(FindingRuleId::ModuleInWindowNeverCreated, LineOf(index).where,
                "the module's gauge is in [" + WindowOfLine(index).section +
                    "], which has no title in [Window Titles], so is never created");
        }
        // With no placement in a created window, the argument tells ReportMissingPlacement whether
        // there are none at all (true) or only ones in uncreated windows (false).
        if (model_.placements.empty()) ReportMissingPlacement(model_.placementsNotCreated.empty());
        // Runs after ReportMissingPlacement, so the line that finding already names is known and
        // is not reported a second time.
        ReportNearMissLines();
        // Everything below needs at least one placement in a created window.
        if (model_.placements.empty()) return;
        // The first placement in model order is the reference the others' parameter texts are
        // compared against.
        const PanelGaugeLine& first = LineOf(model_.placements.front());
        std::set<std::size_t> windowsSeen;
        for (const std::size_t index : model_.placements) {
            const ModelGaugeLine& placement = model_.lines[index];
            const PanelWindow& window = WindowOfLine(index);
            const PanelGaugeLine& line = LineOf(index);
            // again is true from the second placement in the same section, since insert fails for
            // a section already seen.
            const bool again = !windowsSeen.insert(placement.window).second;
            // A placement that both conflicts and repeats a section gets only the conflict
            // finding, because of the else. With a first text of "40", a second placement in the
            // same window with "12" yields one finding.
            if (&line != &first && !SettleTheSameCount(line, first)) {
                Add(FindingRuleId::ConflictingParameterTexts, line.where,
                    "the module's gauge is placed again with the parameter text " + TextOf(line) +
                        ", not " + TextOf(first) + " as at " + FormatLocation(first.where) +
                        ": each instance settles the count from its own text when it is first updated, "
                        "and which one the simulator updates first is not known",
                    "give every placement the same parameter text");
            } else if (again) {
                Add(FindingRuleId::ModulePlacedTwiceInWindow, line.where,
                    "the module's gauge is placed twice in [" + window.section +
                        "]: each instance's updates drive the module; one is enough");
            }
        }
        // Both checks below rely on model_.placements being non-empty, which the return above
        // ensures.
        CheckPlacementViews();
        CheckVariablesUsed(first);
    }

    // The module placed while no gauge read names its variables, as written
    // or as a near miss (those have findings of their own): it watches
    // windows for no XML gauge. Said only when XML gauges were read, every
    // gauge was, and no script names them in a way the model does not read
    // as a variable (Lua's varget("L:tessel_quorin_00"), say).
    void CheckVariablesUsed(const PanelGaugeLine& first) {
        // Says nothing when no gauge file was read or some gauge line could not be read: an unread
        // gauge may be the one that names the variables.
        if (model_.files.empty() || !model_.UnreadableLines().empty()) return;
        // A count settled at 0 watches no window, so there is nothing to call unused.
        if (model_.count.settles && model_.count.count == 0) return;
        for (const ModelGaugeFile& file : model_.files) {
            for (const VariableUse& use : file.uses) {
                // Any use the model reads as a module name, even one never published, counts as
                // naming the module's variables.
                if (NamesModuleVariable(use.name)) return;
            }
        }
        // Last, a plain search of each lower-cased script for the name prefixes catches uses the
        // model does not read as variables.
        for (const ModelGaugeFile& file : model_.files) {
            for (const GaugeScript& script : file.gauge.scripts) {
                const std::string lowered = LowerAscii(script.text);
                if (lowered.find(kIdNamePrefix) != std::string::npos ||
                    lowered.find(kStatusNamePrefix) != std::string::npos)
                    return;
            }
        }
        // With a settled count the message gives how many windows; otherwise it speaks of "its
        // windows".
        const std::string watched = model_.count.settles
                                        ? Plural(model_.count.count, "window", "windows")
                                        : "its windows";
        Add(FindingRuleId::ModuleVariablesUnused, first.where,
            "the module's gauge is placed, but no XML gauge writes a window_id_NN or reads a "
            "tessel_quorin_NN: it watches " +
                watched + " for no gauge (the 3D model or a C gauge may read them)");
    }

    // Whether some instance is updated at load in the 2D cockpit and in the
    // virtual cockpit.
    void CheckPlacementViews() {
        // Needs a placement to exist, since it reads placements.front(). The branches go from best
        // to worst: a 2D window shown at load ends the check; then windows past the gap; then
        // virtual cockpits; else only hidden 2D windows.
        const ModulePlacementViews views = PlacementViews(model_);
        const SourceLocation where = LineOf(model_.placements.front()).where;
        const std::string fix = "place it in a 2D window shown at load (visible=1) as well";
        if (views.twoD) return;
        if (views.twoDPastGap) {
            Add(FindingRuleId::ModuleOnlyPastTitlesGap, where,
                "the module's gauge is shown at load only in windows past the gap of [Window Titles], "
                "which may not be created: if they are not, the 2D cockpit leaves the module without "
                "updates; the tools take them as created",
                fix);
        } else if (views.virtualCockpit) {
            Add(FindingRuleId::ModuleOnlyInVirtualCockpit, where,
                "the module's gauge is only in virtual cockpits" +
                    std::string(views.hiddenTwoD ? " and in 2D windows hidden at load" : "") +
                    ": the 2D cockpit leaves it without updates" +
                    (views.hiddenTwoD ? " until one of those windows is shown" : "") +
                    ", and the tessel_quorin_NN values stop there",
                fix);
        } else {
            Add(FindingRuleId::ModuleOnlyInHiddenWindows, where,
                "the module's gauge is only in 2D windows hidden when the panel loads (no visible=1): "
                "neither the 2D cockpit nor the virtual cockpit updates it until one of them is shown "
                "by the pilot, so until then only the bootstrap timer can settle a count (from " +
                    std::string(kWindowCountVariableName) + ") and no parameter text is read",
                fix);
        }
    }

    // Among lines the model means for the module, picks the closest: the smaller of the full
    // name's distance and the module part's distance plus one. Name distance 3 and module distance
    // 1 gives 2. The strict `<` keeps the first line in file order on a tie.
    void ReportMissingPlacement(bool noneAnywhere) {
        const PanelGaugeLine* nearest = nullptr;
        std::size_t best = 0;
        for (const PanelWindow& window : Panel().windows) {
            for (const PanelGaugeLine& line : window.gauges) {
                if (!MeansTheModule(line)) continue;
                const std::size_t distance = std::min(EditDistance(line.name, kModuleGaugeLine),
                                                      EditDistance(line.module, kModuleFileName) + 1);
                if (nearest == nullptr || distance < best) {
                    nearest = &line;
                    best = distance;
                }
            }
        }
        const std::string wanted = "no gauge line places " + std::string(kModuleGaugeLine);
        if (!noneAnywhere) {
            Add(FindingRuleId::ModuleNotPlaced, {Panel().path, 1},
                wanted + " in a window the simulator creates");
        } else if (nearest != nullptr) {
            namedNearMiss_ = nearest;
            Add(FindingRuleId::ModuleNotPlaced, nearest->where,
                wanted + "; this line comes nearest, " + Quoted(nearest->name) + ", but " +
                    NearMissReason(*nearest));
        } else {
            Add(FindingRuleId::ModuleNotPlaced, {Panel().path, 1},
                wanted + ": add gaugeNN=" + kModuleGaugeLine +
                    ", 0,0,1,1, N to a window that is always loaded");
        }
    }

    // Every line meant for the module whose gauge is found nowhere, but the
    // one module-not-placed names: neither the lint nor the note on gauges
    // not read speaks of it. (A file found under that name may be the DLL
    // renamed: what it is is not known, so nothing is said.)
    void ReportNearMissLines() {
        // Skips the module's own placements, the line already named, lines whose gauge was found
        // under any kind, and lines not meant for the module.
        for (const ModelGaugeLine& placed : model_.lines) {
            const PanelGaugeLine& line = model_.GaugeOf(placed);
            if (placed.isModule || &line == namedNearMiss_ ||
                placed.lookup.kind != GaugeFileKind::NotFound || !MeansTheModule(line))
                continue;
            // The placement is named only when one exists in a created window.
            std::string placedAt;
            if (!model_.placements.empty())
                placedAt = "; the module is placed at " +
                           FormatLocation(LineOf(model_.placements.front()).where);
            Add(FindingRuleId::ModuleLineNearMiss, line.where,
                "this line comes near the module's, " + Quoted(line.name) + ", but " +
                    NearMissReason(line) +
                    ", and no gauge of that name is found: it places nothing in [" +
                    model_.WindowOf(placed).section + "]" + placedAt,
                "write " + std::string(kModuleGaugeLine));
        }
    }

    // Indices of tessel_quorin_NN read below the count that no script a
    // run executes writes: a gauge that no tool can read may be the writer.
    std::set<int> UnexplainedReads() const {
        // Collects only reads, not writes, of published status names below a settled count that no
        // running write covers. std::set keeps them sorted, so begin() is the smallest.
        std::set<int> unexplained;
        for (const ModelGaugeFile& file : model_.files) {
            for (const VariableUse& use : file.uses) {
                const ModuleVariableName name = ReadModuleVariableName(use.name);
                if (use.isWrite || name.family != ModuleVariableFamily::Status || !name.published)
                    continue;
                if (model_.count.settles && name.index >= model_.count.count) continue;
                // Model written (unshown code) is asked once per read, so the set drops an index
                // read twice.
                if (!model_.Written(name.index)) unexplained.insert(name.index);
            }
        }
        return unexplained;
    }

    // Read problems come first, from panel, gauge files, then model errors, so they lead the
    // unsorted list of this step.
    void CheckGaugeFiles() {
        for (const ReadProblem& problem : Panel().problems)
            Add(FindingRuleId::FileUnreadable, problem.where, problem.message);
        for (const ModelGaugeFile& file : model_.files) {
            for (const ReadProblem& problem : file.gauge.problems)
                Add(FindingRuleId::FileUnreadable, problem.where, problem.message);
        }
        for (const ReadProblem& fault : model_.fileErrors)
            Add(FindingRuleId::FileUnreadable, fault.where, fault.message);
        const std::vector<std::size_t> unread = model_.UnreadableLines();
        // The summary of unread gauges sits on the first unread line's place.
        if (unread.empty()) return;
        Add(FindingRuleId::GaugesNotRead, LineOf(unread.front()).where, UnreadGaugesSummary(model_));
        const std::set<int> unexplained = UnexplainedReads();
        // Without an unexplained read there is no reason to suspect the unread gauges.
        if (unexplained.empty()) return;
        // Each note names only the smallest unexplained index: with 2 and 5 unexplained, every
        // message speaks of index 2's name.
        const std::string index = WindowIdName(*unexplained.begin());
        std::set<std::string> named;
        for (const std::size_t line : unread) {
            const PanelGaugeLine& gauge = LineOf(line);
            // One note per gauge name, compared lower-cased: "Foo!Bar" and "foo!bar" on two lines
            // give a single note.
            if (!named.insert(LowerAscii(gauge.name)).second) continue;
            const GaugeFileLookup& lookup = model_.lines[line].lookup;
            // Any kind other than not-found or cabinet is described as a gauge DLL.
            const std::string what = lookup.kind == GaugeFileKind::NotFound ? "is not found"
                                     : lookup.kind == GaugeFileKind::Cabinet
                                         ? "is inside the cabinet " + lookup.path
                                         : "is a gauge DLL, " + lookup.path;
            std::string message = "gauge " + Quoted(gauge.name);
            message += " " + what;
            message += ": it may be what writes " + index + ", which no gauge that was read writes";
            Add(FindingRuleId::UnreadGaugeMayWrite, gauge.where, std::move(message));
        }
    }

    void CheckCount() {
        // With no chosen line there is no count to judge.
        const PanelGaugeLine* line = model_.ChosenLine();
        if (line == nullptr) return;
        const ModelCount& count = model_.count;
        const std::string variable = kWindowCountVariableName;
        const VariableUse* countWrite = nullptr;
        // Only the first count write, in file and use order, is kept for the note beside a written
        // text.
        for (const ModelGaugeFile& file : model_.files) {
            for (const VariableUse& use : file.uses) {
                if (countWrite == nullptr && use.isWrite &&
                    ReadModuleVariableName(use.name).family == ModuleVariableFamily::Count)
                    countWrite = &use;
            }
        }
        // A non-empty text is what the module reads; an empty or left-out one falls through to the
        // cases below.
        if (line->hasParameterText && !line->parameterText.empty()) {
            // The text does not settle a count. The message still shows the leading number it
            // reads, and no other count check follows.
            if (!count.settles) {
                Add(FindingRuleId::ParameterTextNoWindows, line->where,
                    "the parameter text " + Quoted(line->parameterText) +
                        " gives no windows: the module takes its leading number (" +
                        std::to_string(WindowCountFromText(line->parameterText.c_str())) +
                        ") and watches nothing",
                    "write the number of windows to watch, 1 to 1000");
                return;
            }
            if (countWrite != nullptr) {
                Add(FindingRuleId::CountVariableBesideText, countWrite->where,
                    variable +
                        " is written here: it sets the count only if it is set before the module's "
                        "gauge is first updated; otherwise the parameter text's " +
                        std::to_string(count.count) + " holds");
            }
            // With a usable text the check for repeated count writes is not made.
            return;
        }
        // With no text, the count write in force decides. A value that settles nothing outranks
        // the notes about a left-out or empty text.
        if (!count.settles && count.countWrite != nullptr) {
            Add(FindingRuleId::CountSettlesNothing, count.countWrite->where,
                variable + " is set to " + FormatValue(count.countWrite->constant) +
                    ", which settles no count: with an empty parameter text the module then waits, "
                    "and watches no window",
                "write the number of windows to watch, 1 to 1000");
        } else if (count.textLeftOut) {
            Add(FindingRuleId::ParameterTextLeftOut, line->where, TextLeftOutText(count),
                "write the number of windows to watch");
        } else {
            Add(FindingRuleId::ParameterTextEmpty, line->where,
                "the parameter text is empty: the module waits five updates, then takes " + variable +
                    " (20 when it is 0): " + Plural(count.count, "window", "windows") + ", " +
                    count.source);
        }
        // Reached only when the parameter text is empty or left out.
        CheckCountWrittenTwice();
    }

    void CheckCountWrittenTwice() {
        // The write the model holds in force. With none, no repeat can conflict with it.
        const VariableUse* inForce = model_.count.countWrite;
        if (inForce == nullptr) return;
        for (const VariableUse* other : model_.count.otherCountWrites) {
            // A repeat with the same known constant changes nothing and is passed over. A computed
            // value on either side is always reported.
            if (other->constantKnown && inForce->constantKnown && other->constant == inForce->constant)
                continue;
            Add(FindingRuleId::CountWrittenTwice, other->where,
                std::string(kWindowCountVariableName) + " is written here too, " +
                    (other->constantKnown ? FormatValue(other->constant) : std::string("computed")) +
                    ": which value the module reads at its sixth update depends on the order the "
                    "simulator runs the gauges; the tools take the last one written before it (Update "
                    "scripts before the module's gauge, element scripts after it), " +
                    (inForce->constantKnown ? FormatValue(inForce->constant) : std::string("computed")) +
                    " at " + FormatLocation(inForce->where),
                "write the count in one script only");
            // Only the first differing repeat is reported.
            return;
        }
    }

    // Per file: refusals, underflows, each module name, then names of other kinds. Then the
    // window_id writes, first the ones the other checks pass over, then which watched windows are
    // written in time, then writes in hidden elements.
    void CheckVariables() {
        for (const ModelGaugeFile& file : model_.files) {
            CheckRefusals(file);
            CheckUnderflows(file);
            for (const VariableUse& use : file.uses) CheckName(use);
            for (const VariableUse& use : file.otherKindUses) CheckOtherKind(use);
        }
        for (const WindowIdWrite& write : model_.windowIdWrites) {
            // An index at or past a settled count is beyond it, and is skipped like in
            // CollectWatched.
            const bool beyond = model_.count.settles && write.name.index >= model_.count.count;
            // Only a running, unsuperseded write of a published name within the count is matched
            // to a window. The notes about doubt and hidden updates below apply to every write.
            if (write.name.published && write.runs && !write.superseded && !beyond)
                CheckIdentWrite(write);
            if (!write.doubt.empty())
                Add(FindingRuleId::UnknownEffect, write.use->where, DoubtfulWriteText(write));
            if (write.hiddenUpdate)
                Add(FindingRuleId::HiddenUpdate, write.use->where, HiddenUpdateText(write));
        }
        CheckWritersRun();
        CheckWritesInHiddenElements();
    }

    // A Value script that writes window_id_NN inside an element whose
    // Visible script is the constant 0: the tools run it, as they run every
    // element script; whether the simulator evaluates the values of an
    // element it never draws is not documented.
    void CheckWritesInHiddenElements() {
        // By file, the first Visible script of each owner that is the
        // constant 0: gathered once, not scanned for every write.
        std::vector<std::map<std::string, std::size_t>> hiddenOwners(model_.files.size());
        // Only a Visible script whose trimmed text is exactly "0" marks its owner hidden. emplace
        // keeps the first such script per owner.
        for (std::size_t f = 0; f < model_.files.size(); ++f) {
            const std::vector<GaugeScript>& scripts = model_.files[f].gauge.scripts;
            for (std::size_t i = 0; i < scripts.size(); ++i) {
                if (scripts[i].kind == ScriptKind::Visible && TrimBlanks(scripts[i].text) == "0")
                    hiddenOwners[f].emplace(scripts[i].owner, i);
            }
        }
        for (const WindowIdWrite& write : model_.windowIdWrites) {
            // Files with no hidden element are passed over before any script is looked up.
            if (!write.name.published || !write.runs || hiddenOwners[write.file].empty()) continue;
            const XmlGauge& gauge = model_.files[write.file].gauge;
            const GaugeScript& writer = gauge.scripts[write.use->script];
            // Only Value scripts are asked about; the Update and other kinds are not checked here.
            if (writer.kind != ScriptKind::Value) continue;
            // The writer's own element, or one that holds it ("Gauge/Element[2]"
            // holds "Gauge/Element[2]/Element[1]"): the first such Visible.
            const std::map<std::string, std::size_t>& hidden = hiddenOwners[write.file];
            // The script count serves as "none found"; any hidden match lowers it to that script's
            // index.
            std::size_t first = gauge.scripts.size();
            const auto consider = [&hidden, &first](const std::string& owner) {
                const auto found = hidden.find(owner);
                if (found != hidden.end()) first = std::min(first, found->second);
            };
            consider(writer.owner);
            // Each prefix up to a '/' is tried as well. For "Gauge/Element[2]/Element[1]" that is
            // "Gauge" and "Gauge/Element[2]", besides the owner itself. The smallest index found
            // wins.
            for (std::size_t slash = writer.owner.find('/'); slash != std::string::npos;
                 slash = writer.owner.find('/', slash + 1))
                consider(writer.owner.substr(0, slash));
            if (first == gauge.scripts.size()) continue;
            // The message cites the line of the earliest such Visible script, not of the writer.
            Add(FindingRuleId::WriterInHiddenElement, write.use->where,
                write.use->name + " is written by a Value script of " + writer.owner +
                    ", whose Visible (line " + std::to_string(gauge.scripts[first].where.line) +
                    ") is 0: whether the simulator evaluates an element it never draws is not "
                    "documented, and the tools take it as running",
                "write it in the gauge's Update");
        }
    }

    void CheckName(const VariableUse& use) {
        const ModuleVariableName name = ReadModuleVariableName(use.name);
        // The count name is judged by CheckCount, not here.
        if (name.family == ModuleVariableFamily::Count) return;
        // An unpublished name of a known family is always reported with its nearest name. A name
        // of no family only when a near miss is found. Anything else is silent.
        if (!name.published) {
            const std::string meant = MeantModuleVariableName(use.name);
            if (name.family != ModuleVariableFamily::None) {
                Add(FindingRuleId::NeverPublished, use.where, NeverPublishedText(use.name, name), meant);
            } else if (!meant.empty()) {
                Add(FindingRuleId::NeverPublished, use.where,
                    PrintableExcerpt(use.name, 60) +
                        " is never published by the module; the name it "
                        "comes nearest is " +
                        meant,
                    meant);
            }
            return;
        }
        // A use past a settled count is reported. A read there is then not also called unwritten
        // below.
        const bool beyond = model_.count.settles && name.index >= model_.count.count;
        if (beyond)
            Add(FindingRuleId::BeyondCount, use.where, BeyondCountText(use.name, name, model_.count));
        // Only reads of status names are checked for a writer. If every gauge line was read, the
        // missing writer is certain; otherwise it may be in an unread gauge.
        if (name.family == ModuleVariableFamily::Status && !use.isWrite && !beyond &&
            !model_.Written(name.index)) {
            if (model_.UnreadableLines().empty()) {
                Add(FindingRuleId::WindowIdNeverWritten, use.where,
                    PrintableExcerpt(use.name, 60) + " is read, but " + UnsetWindowText(name.index),
                    "write the window's ident into " + WindowIdName(name.index));
            } else {
                Add(FindingRuleId::ReadWriterNotRead, use.where,
                    PrintableExcerpt(use.name, 60) + " is read, but " + UnsetWindowText(name.index) +
                        " (unless a gauge that was not read writes it)");
            }
        }
    }

    // One of the module's names, or a near miss, read or written as a
    // variable of another kind: the module publishes only L: variables.
    void CheckOtherKind(const VariableUse& use) {
        // A published name gives its own name; otherwise the nearest module name, and an empty
        // result means the use has nothing to do with the module.
        const ModuleVariableName name = ReadModuleVariableName(use.name);
        std::string meant = name.published ? name.publishedName : MeantModuleVariableName(use.name);
        if (meant.empty()) return;
        // A write is shown with its '>' prefix. The message words the module's side: a written
        // variable is one the module reads, and a read one is one it publishes.
        Add(FindingRuleId::WrongVariableKind, use.where,
            "(" + std::string(use.isWrite ? ">" : "") + PrintableExcerpt(use.variableKind, 20) + ":" +
                PrintableExcerpt(use.name, 60) + ") is no variable of the module's: it " +
                (use.isWrite ? "reads" : "publishes") + " only L: variables; write (" +
                (use.isWrite ? ">" : "") + "L:" + meant + ")",
            "L:" + meant);
    }

    // Underflows in the scripts that touch the module's variables: runs go
    // on with 0 for each missing value, which the simulator may not do.
    void CheckUnderflows(const ModelGaugeFile& file) {
        // Only scripts the analysis reached and that touch the module's names are searched, and
        // only their underflows.
        for (const ModelScript& script : file.scripts) {
            if (!script.analysed || !script.touchesModule) continue;
            for (const ModelStackFinding& finding : script.stackFindings) {
                if (finding.kind != StackFindingKind::Underflow) continue;
                Add(FindingRuleId::StackUnderflow, {file.path, finding.line},
                    StackUnderflowText(finding));
            }
        }
    }

    // A script that touches the module's variables and that the evaluator
    // refuses: the word, and for an ident name the number to write.
    void CheckRefusals(const ModelGaugeFile& file) {
        // file.scripts and file.gauge.scripts run in parallel by index, so i picks the same script
        // in both.
        for (std::size_t i = 0; i < file.scripts.size(); ++i) {
            const ModelScript& script = file.scripts[i];
            // Click and key scripts too: they fail when the pilot acts.
            if (script.compiles || !script.touchesModule ||
                file.gauge.scripts[i].kind == ScriptKind::Other)
                continue;
            const ScriptRefusal& refusal = script.refusal;
            // A script the evaluator cannot judge gets an unknown-effect note, not a failure, and
            // the rest of this iteration is skipped.
            if (refusal.notEvaluable) {
                // It may well work in the simulator: what it writes is unknown.
                Add(FindingRuleId::UnknownEffect, {file.path, refusal.line},
                    PrintableExcerpt(refusal.token, 60) + ": " + refusal.reason +
                        ", so what this script writes to the module's variables is unknown");
                continue;
            }
            bool identWord = false;
            std::string message = PrintableExcerpt(refusal.token, 60) + ": " + refusal.reason +
                                  ", so this script cannot run";
            // The uses are in script order: this script's are found, not scanned for.
            const auto first = std::lower_bound(file.uses.begin(), file.uses.end(), i,
                                                [](const VariableUse& use, std::size_t index) {
                                                    return use.script < index;
                                                });
            for (auto use = first; use != file.uses.end() && use->script == i; ++use) {
                // When the refused word is an ident name one of this script's uses wrote, the
                // message gives the number to write instead. The first such use wins.
                if (!use->identWord.empty() && EqualsIgnoringCase(use->identWord, refusal.token)) {
                    message = IdentWordText(*use) + "; until then this script cannot run";
                    identWord = true;
                    break;
                }
            }
            Add(identWord ? FindingRuleId::IdentWordInScript : FindingRuleId::ScriptCannotRun,
                {file.path, refusal.line}, message);
        }
    }

    void CheckIdentWrite(const WindowIdWrite& write) {
        const VariableUse& use = *write.use;
        // A computed value whose effect is doubted is left to the unknown-effect note
        // CheckVariables adds.
        if (!use.constantKnown && !write.doubt.empty()) return;  // unknown-effect says why
        if (!use.constantKnown) {
            Add(FindingRuleId::ComputedIdent, use.where,
                use.name +
                    " is given a value the script computes: only a run can tell which window it "
                    "names (try runs it)");
            return;
        }
        // A constant inside an if block is noted but still matched to a window below, since no
        // return follows.
        if (use.conditional) {
            Add(FindingRuleId::ComputedIdent, use.where,
                use.name + " is set to " + FormatValue(use.constant) +
                    " inside an if{ } block: only a run can tell whether it is written (try runs it)");
        }
        // folded is set when the 16-bit ident, as a double, differs from the written constant. A
        // fraction such as 2.5, or anything above 65535, always differs.
        const std::uint16_t ident = WindowIdentifierFromValue(use.constant);
        const std::string written = FormatValue(use.constant);
        std::string folded;
        if (static_cast<double>(ident) != use.constant)
            folded = " (the module reads it as " + std::to_string(ident) + ")";
        // A window of the panel has this ident, so only a folded value is worth a finding.
        const PanelWindow* window = model_.WindowWithIdent(ident);
        if (window != nullptr) {
            if (!folded.empty())
                Add(FindingRuleId::IdentNotWhole, use.where,
                    use.name + " is set to " + written + folded);
            return;
        }
        // With no panel window, an ident that names one of the simulator's own windows gets its
        // own message before the generic one.
        const std::string_view simulatorName = IdentNameOfValue(ident);
        if (!simulatorName.empty()) {
            Add(FindingRuleId::IdentOfSimulatorWindow, use.where,
                use.name + " is set to " + written + folded + ", the ident of the simulator's own " +
                    std::string(simulatorName) +
                    ", which no window of this panel has: try cannot open it");
            return;
        }
        Add(FindingRuleId::IdentNoWindow, use.where,
            use.name + " is set to " + written + folded + ", which no window of the panel has as ident",
            "write the ident of the window to watch");
    }

    // Gathers the window_id names one script writes too late, with that script's place and its
    // first due update, so one note covers them all.
    struct SlowWrite {
        SourceLocation where;
        std::int64_t firstDue = 0;
        std::vector<std::string> names;
    };

    // Each watched window whose only writes do not run, or not from the
    // panel's load, or not in the 2D cockpit, or first after the module
    // has published.
    void CheckWritersRun() {
        // Groups published writes by index. The map visits indices in ascending order, and each
        // group keeps the writes' model order.
        std::map<int, std::vector<const WindowIdWrite*>> byIndex;
        for (const WindowIdWrite& write : model_.windowIdWrites) {
            if (write.name.published) byIndex[write.name.index].push_back(&write);
        }
        std::map<std::pair<std::size_t, std::size_t>, SlowWrite> slowWrites;
        for (const auto& [index, writes] : byIndex) {
            if (model_.count.settles && index >= model_.count.count) continue;
            bool runsAtLoad = false;
            bool runs = false;
            bool onClick = false;
            bool in2D = false;
            std::int64_t firstDue = 0;
            for (const WindowIdWrite* write : writes) {
                // One running write is enough for an index. onClick records a write that does not
                // run yet is not marked as never running.
                runs = runs || write->runs;
                onClick = onClick || (!write->runs && !write->neverRuns);
                // Only load-time writes decide whether an index is written in the 2D cockpit and
                // how soon.
                if (!write->runsAtLoad) continue;
                runsAtLoad = true;
                in2D = in2D || !write->onlyInVirtualCockpits;
                const GaugeScript& script = model_.files[write->file].gauge.scripts[write->use->script];
                // An Update script's first due update comes from FirstUpdateDue and its Frequency.
                // Any other script is taken as due at update 1. firstDue keeps the earliest, 0
                // meaning none seen yet.
                const std::int64_t due = script.kind == ScriptKind::Update
                                             ? FirstUpdateDue(script.hasFrequency, script.frequency,
                                                              kGaugeUpdateRate)
                                             : 1;
                firstDue = firstDue == 0 ? due : std::min(firstDue, due);
            }
            const WindowIdWrite& first = *writes.front();
            const std::string status = StatusName(index);
            if (!runs) {
                // Refused scripts have their error already.
                if (!model_.files[first.file].scripts[first.use->script].compiles) continue;
                Add(onClick ? FindingRuleId::WriterOnlyOnClick : FindingRuleId::WriterNeverRuns,
                    first.use->where,
                    WindowIdName(index) + " is written only where no run reaches: " + first.whyNot +
                        "; so " + status + " follows window 0 (MAIN_PANEL)" +
                        (onClick ? " until the pilot acts" : ""));
            } else if (!runsAtLoad) {
                Add(FindingRuleId::WriterNotAtLoad, first.use->where,
                    WindowIdName(index) + " is written only by a gauge that does not run at load: " +
                        first.whyNot + "; until then " + status + " follows window 0 (MAIN_PANEL)");
            } else if (!in2D) {
                Add(FindingRuleId::WriterOnlyInVirtualCockpit, first.use->where,
                    WindowIdName(index) +
                        " is written only by a gauge in a virtual cockpit: whether the simulator runs "
                        "it while the 2D cockpit is shown is not documented, and the tools take it as "
                        "running",
                    "place the writing gauge in a 2D window shown at load as well");
            } else if (firstDue > model_.count.settledAtUpdate + 1 && model_.count.settles) {
                // Keyed by file and script, so the names one script writes late collect into one
                // entry.
                SlowWrite& slow = slowWrites[{first.file, first.use->script}];
                slow.where = first.use->where;
                slow.firstDue = firstDue;
                slow.names.push_back(WindowIdName(index));
            }
        }
        // One note a slow Update script, however many windows it names.
        for (const auto& [script, slow] : slowWrites) {
            std::string names;
            for (std::size_t i = 0; i < slow.names.size(); ++i)
                names += (i == 0 ? "" : i + 1 == slow.names.size() ? " and " : ", ") + slow.names[i];
            const bool one = slow.names.size() == 1;
            Add(FindingRuleId::WriterAfterPublish, slow.where,
                names + (one ? " is" : " are") + " first written at update " +
                    std::to_string(slow.firstDue) +
                    " (an Update with a Frequency below 18), after the module publishes: until then " +
                    (one ? "its tessel_quorin_NN follows" : "their tessel_quorin_NN follow") +
                    " window 0 (MAIN_PANEL), and a lamp that reads " + (one ? "it" : "them") +
                    " flashes at load; leave the Frequency out");
        }
    }

    // A reference, so the model must outlive the builder.
    const PanelModel& model_;
    // Set by ReportMissingPlacement and only compared by address in ReportNearMissLines.
    const PanelGaugeLine* namedNearMiss_ = nullptr;  // the line module-not-placed names
    std::vector<Finding> findings_;
    // Filled by CollectWatched; holds 16-bit folded idents, as Watched compares them.
    std::set<std::uint16_t> watchedIdents_;
};

}  // namespace

// The rule pointer refers to the entry RuleOf returns, and the severity is copied from that rule,
// so every finding takes its rule's severity.
Finding MakeFinding(FindingRuleId rule, const SourceLocation& where, std::string message,
                    std::string suggestion) {
    Finding finding;
    finding.rule = &RuleOf(rule);
    finding.severity = finding.rule->severity;
    finding.where = where;
    finding.message = std::move(message);
    finding.suggestion = std::move(suggestion);
    return finding;
}

// A builder is made for one call and discarded, so no state carries over between models.
std::vector<Finding> ModuleFindings(const PanelModel& model) { return FindingsBuilder(model).Run(); }

// Files in firstFiles rank first, in their order. Other files rank by first appearance among the
// findings. The stable sort orders by rank, then by line, and leaves findings on the same line in
// their gathered order.
void SortFindings(std::vector<Finding>& findings, const std::vector<std::string>& firstFiles) {
    // Each finding's file ranked once, not at each comparison.
    std::unordered_map<std::string, std::size_t> fileRank;
    // A file listed twice keeps its first rank, since emplace ignores the repeat. The size passed
    // is read before any insertion.
    for (const std::string& file : firstFiles) fileRank.emplace(file, fileRank.size());
    std::vector<std::pair<std::size_t, Finding>> ranked;
    ranked.reserve(findings.size());
    for (Finding& finding : findings) {
        // For firstFiles {"a.cfg", "b.xml"}, a finding in "c.xml" gets rank 2. emplace returns the
        // existing rank for a file seen before.
        const std::size_t rank = fileRank.emplace(finding.where.file, fileRank.size()).first->second;
        ranked.emplace_back(rank, std::move(finding));
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.where.line < b.second.where.line;
    });
    // The sorted findings are moved back into the caller's vector.
    findings.clear();
    for (auto& entry : ranked) findings.push_back(std::move(entry.second));
}

// The form is "location: severity: message", with the rule's name in brackets when the finding has
// a rule.
std::string FormatFinding(const Finding& finding) {
    std::string line = FormatLocation(finding.where) + ": " + SeverityWord(finding.severity) + ": " +
                       finding.message;
    if (finding.rule != nullptr) line += std::string(" [") + finding.rule->name + "]";
    // Whatever bytes a file or a path holds, the output stays UTF-8.
    return EscapedUtf8(line);
}

// Anything neither error nor warning is counted as a note.
FindingCounts CountFindings(const std::vector<Finding>& findings) {
    FindingCounts counts;
    for (const Finding& finding : findings) {
        if (finding.severity == FindingSeverity::Error)
            ++counts.errors;
        else if (finding.severity == FindingSeverity::Warning)
            ++counts.warnings;
        else
            ++counts.notes;
    }
    return counts;
}
