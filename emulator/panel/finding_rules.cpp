// The one table of findings' rules.
#include "emulator/panel/finding_rules.h"

#include "emulator/text/text_encoding.h"

namespace {

// RuleOf indexes this array by the value of a FindingRuleId, so the entries must stay in exactly
// the enum's order. That lookup never reads an entry's id field, so an entry out of place would
// hand callers another rule's name, severity and summary without any error at build or run time.
// To add a rule, put its enumerator before Count and its entry at the same position here. The name
// is the text that FindRuleNamed matches, so renaming a rule changes which disable comments still
// match it.
constexpr FindingRule kRules[] = {
    {FindingRuleId::FileUnreadable, "file-unreadable", FindingSeverity::Warning,
     "a file, or a part of it, that the readers cannot read as written"},
    // The module's DLL as the simulator finds it.
    {FindingRuleId::ModuleDllNotFound, "module-dll-not-found", FindingSeverity::Error,
     "the module's DLL is in none of the folders where the simulator looks for it"},
    {FindingRuleId::ModuleDllNearMiss, "module-dll-near-miss", FindingSeverity::Error,
     "no DLL is found, but a file named like it, the DLL one folder too deep, or an add-on component "
     "that names its folder wrongly comes near: with the fix"},
    {FindingRuleId::ModuleDllUnusable, "module-dll-unusable", FindingSeverity::Error,
     "the DLL the simulator would load is no 64-bit gauge module of this kind: truncated, built for "
     "another processor, or its records wrong (read from the file, never run)"},
    {FindingRuleId::ModuleDllGiven, "module-dll-given", FindingSeverity::Note,
     "--dll names the file checked or loaded in place of the one the simulator would load"},
    // The module's placement, count, variables and windows (panel_findings.cpp).
    {FindingRuleId::AddonFolderMissing, "addon-folder-missing", FindingSeverity::Warning,
     "a Gauges folder that the add-on.xml names does not exist"},
    {FindingRuleId::ModuleNotPlaced, "module-not-placed", FindingSeverity::Error,
     "no gauge line places the module in a window the simulator creates"},
    {FindingRuleId::ModuleLineNearMiss, "module-line-near-miss", FindingSeverity::Warning,
     "a gauge line that comes near the module's places nothing, and module-not-placed does not name it"},
    {FindingRuleId::ModuleInWindowNeverCreated, "module-in-window-never-created", FindingSeverity::Note,
     "a placement of the module in a window that has no title, so is never created"},
    {FindingRuleId::ModulePlacedTwiceInWindow, "module-placed-twice-in-window", FindingSeverity::Note,
     "the module placed twice in one window, with the same parameter text"},
    {FindingRuleId::ConflictingParameterTexts, "conflicting-parameter-texts", FindingSeverity::Error,
     "the module placed more than once with parameter texts that settle different counts"},
    {FindingRuleId::ModuleOnlyInHiddenWindows, "module-only-in-hidden-windows", FindingSeverity::Warning,
     "no placement of the module is updated at load: only in 2D windows hidden at load"},
    {FindingRuleId::ModuleOnlyInVirtualCockpit, "module-only-in-virtual-cockpit",
     FindingSeverity::Warning,
     "the 2D cockpit updates no placement of the module at load: only in virtual cockpits"},
    {FindingRuleId::ModuleOnlyPastTitlesGap, "module-only-past-titles-gap", FindingSeverity::Warning,
     "the module is updated at load only in windows past a gap of [Window Titles], which may not be created"},
    {FindingRuleId::ParameterTextNoWindows, "parameter-text-no-windows", FindingSeverity::Error,
     "the parameter text's leading number is no count of windows"},
    {FindingRuleId::ParameterTextLeftOut, "parameter-text-left-out", FindingSeverity::Warning,
     "the module's line has no sixth field, the parameter text"},
    {FindingRuleId::ParameterTextEmpty, "parameter-text-empty", FindingSeverity::Note,
     "an empty parameter text: the count comes from TesselQuorinWindowCount or the default"},
    {FindingRuleId::CountVariableBesideText, "count-variable-beside-text", FindingSeverity::Note,
     "TesselQuorinWindowCount is written while the parameter text gives the count"},
    {FindingRuleId::CountSettlesNothing, "count-settles-nothing", FindingSeverity::Error,
     "with an empty parameter text, TesselQuorinWindowCount holds a value that settles no count"},
    {FindingRuleId::CountWrittenTwice, "count-written-twice", FindingSeverity::Warning,
     "TesselQuorinWindowCount written with different values by several scripts"},
    {FindingRuleId::NeverPublished, "never-published", FindingSeverity::Error,
     "a name the module never publishes, read or written in place of one it does"},
    {FindingRuleId::BeyondCount, "beyond-count", FindingSeverity::Error,
     "a window_id_NN or tessel_quorin_NN at or beyond the count the module watches"},
    {FindingRuleId::WrongVariableKind, "wrong-variable-kind", FindingSeverity::Error,
     "one of the module's names used with a prefix other than L:"},
    {FindingRuleId::WindowIdNeverWritten, "window-id-never-written", FindingSeverity::Error,
     "tessel_quorin_NN read, and no gauge writes its window_id_NN"},
    {FindingRuleId::ReadWriterNotRead, "read-writer-not-read", FindingSeverity::Warning,
     "tessel_quorin_NN read, no gauge read writes its window_id_NN, and some gauges were not read"},
    {FindingRuleId::GaugesNotRead, "gauges-not-read", FindingSeverity::Note,
     "gauges that neither tool reads: not found, in a cabinet, or DLLs"},
    {FindingRuleId::UnreadGaugeMayWrite, "unread-gauge-may-write", FindingSeverity::Warning,
     "a gauge not read may be the writer of a window_id_NN that a lamp reads"},
    {FindingRuleId::IdentWordInScript, "ident-word-in-script", FindingSeverity::Error,
     "a panel.cfg ident name written in a script, which scripts do not know"},
    {FindingRuleId::ScriptCannotRun, "script-cannot-run", FindingSeverity::Error,
     "a script that uses the module's variables and cannot be evaluated"},
    {FindingRuleId::StackUnderflow, "stack-underflow", FindingSeverity::Warning,
     "a word of a script takes more values than the stack holds on some path; what the simulator "
     "does then is not documented, and runs take each missing value as 0"},
    {FindingRuleId::UnknownEffect, "unknown-effect", FindingSeverity::Warning,
     "a write to window_id_NN rests on a word whose effect is not known (case, ?, %, ssub, b), on a "
     "text taken as a number, on an underflow's made-up values, or on a script the tools cannot "
     "evaluate (Lua, a jump to a missing label): what the module reads is unknown"},
    {FindingRuleId::HiddenUpdate, "hidden-update", FindingSeverity::Warning,
     "window_id_NN is written at load only by an <Update Hidden=\"Yes\"> in a window hidden at load: "
     "taken as running while hidden, as the FS2004 schema says; later versions are not documented"},
    {FindingRuleId::WriterNeverRuns, "writer-never-runs", FindingSeverity::Error,
     "window_id_NN written only by scripts that never run"},
    {FindingRuleId::WriterOnlyOnClick, "writer-only-on-click", FindingSeverity::Warning,
     "window_id_NN written only by click or key scripts, which run when the pilot acts"},
    {FindingRuleId::WriterNotAtLoad, "writer-not-at-load", FindingSeverity::Warning,
     "window_id_NN written only by gauges in 2D windows hidden at load"},
    {FindingRuleId::WriterOnlyInVirtualCockpit, "writer-only-in-virtual-cockpit",
     FindingSeverity::Warning,
     "window_id_NN written only by gauges in virtual cockpits, taken as running in the 2D cockpit too"},
    {FindingRuleId::WriterInHiddenElement, "writer-in-hidden-element", FindingSeverity::Warning,
     "window_id_NN written by a Value script of an element whose Visible is 0, taken as running"},
    {FindingRuleId::WriterAfterPublish, "writer-after-publish", FindingSeverity::Note,
     "window_id_NN first written after the module publishes: the lamp flashes at load"},
    {FindingRuleId::ComputedIdent, "computed-ident", FindingSeverity::Note,
     "window_id_NN given a value a script computes, which only a run can tell"},
    {FindingRuleId::IdentNotWhole, "ident-not-whole", FindingSeverity::Note,
     "window_id_NN given a value the module folds to another ident"},
    {FindingRuleId::IdentNoWindow, "ident-no-window", FindingSeverity::Error,
     "window_id_NN given an ident that no window of the panel has"},
    {FindingRuleId::IdentOfSimulatorWindow, "ident-of-simulator-window", FindingSeverity::Note,
     "window_id_NN given the ident of one of the simulator's own windows, which the panel does not hold"},
    {FindingRuleId::WindowPastTitlesGap, "window-past-titles-gap", FindingSeverity::Note,
     "a window past a gap of [Window Titles], which may not be created"},
    {FindingRuleId::WatchedWindowPastTitlesGap, "watched-window-past-titles-gap",
     FindingSeverity::Warning,
     "a watched window past a gap of [Window Titles], which may not be created"},
    {FindingRuleId::WindowWithoutTitle, "window-without-title", FindingSeverity::Note,
     "a window with no title in [Window Titles], which is never created"},
    {FindingRuleId::WatchedWindowWithoutTitle, "watched-window-without-title", FindingSeverity::Warning,
     "a watched window with no title in [Window Titles], which is never created"},
    {FindingRuleId::UnknownIdentName, "unknown-ident-name", FindingSeverity::Warning,
     "a window ident that is neither a number nor a name the simulator knows"},
    {FindingRuleId::IdentOutOfRange, "ident-out-of-range", FindingSeverity::Warning,
     "a window ident outside 0 to 65535"},
    {FindingRuleId::DuplicateIdent, "duplicate-ident", FindingSeverity::Note,
     "two created windows with one ident"},
    {FindingRuleId::WatchedDuplicateIdent, "watched-duplicate-ident", FindingSeverity::Warning,
     "two created windows with one ident that a gauge watches"},
    {FindingRuleId::NotFollowed, "not-followed", FindingSeverity::Error,
     "in a run, tessel_quorin_NN did not follow the window that window_id_NN names"},
    {FindingRuleId::ComputedIdentNoWindow, "computed-ident-no-window", FindingSeverity::Error,
     "in a run, a computed window_id_NN named no window of the panel"},
    // The lint of the aircraft's gauges (emulator/lint/; docs/check-and-try.md, "Lint rules").
    {FindingRuleId::UnbalancedParenthesis, "unbalanced-parenthesis", FindingSeverity::Error,
     "a variable reference's parenthesis opened and not closed on its line, or closed and never opened"},
    {FindingRuleId::UnclosedQuote, "unclosed-quote", FindingSeverity::Error,
     "a string literal whose closing quote is missing"},
    {FindingRuleId::UnbalancedBlock, "unbalanced-block", FindingSeverity::Error,
     "an if{ or els{ never closed by }, a } that closes nothing, an els{ that follows no if{ block"},
    {FindingRuleId::UnbalancedTextBlock, "unbalanced-text-block", FindingSeverity::Error,
     "a text's %( without ), %{if} without %{end}, %{loop} without %{next}, or the reverse"},
    {FindingRuleId::UnknownWord, "unknown-word", FindingSeverity::Error,
     "a word the script language does not have, with the nearest word it has"},
    {FindingRuleId::ValuesLeftOver, "values-left-over", FindingSeverity::Note,
     "values left on the stack at a script's end where its kind wants none (Update, Click) or more "
     "than one (Value, Visible), on some path"},
    {FindingRuleId::RegisterOutOfRange, "register-out-of-range", FindingSeverity::Error,
     "a register beyond s49, l49 or sp49: there are 50, numbered 0 to 49"},
    {FindingRuleId::RegisterNeverSet, "register-never-set", FindingSeverity::Warning,
     "a register read (lN) that no script of the gauge stores (sN, spN)"},
    {FindingRuleId::LuaNotLinted, "lua-not-linted", FindingSeverity::Note,
     "scripts written in Lua (!lua), which the lint does not read"},
    {FindingRuleId::ReadNeverWritten, "read-never-written", FindingSeverity::Note,
     "an L: variable read that no gauge writes (the 3D model or a C gauge may)"},
    {FindingRuleId::NearMissName, "near-miss-name", FindingSeverity::Error,
     "an L: variable read that no gauge writes, where a gauge writes a name one slip away"},
    {FindingRuleId::WrittenNeverRead, "written-never-read", FindingSeverity::Note,
     "an L: variable written that no gauge reads (the 3D model or a C gauge may)"},
    {FindingRuleId::UnknownPrefix, "unknown-prefix", FindingSeverity::Error,
     "a variable prefix the simulator does not know (B: F: H: I: O: W: Z: are another simulator's)"},
    {FindingRuleId::UnknownUnit, "unknown-unit", FindingSeverity::Warning,
     "a unit name the simulator's table of units does not hold"},
    {FindingRuleId::UnitOnEvent, "unit-on-event", FindingSeverity::Warning,
     "a unit written after a K: event, which takes none"},
    {FindingRuleId::UnknownAircraftVariable, "unknown-aircraft-variable", FindingSeverity::Warning,
     "an A: variable not in the FSX/ESP-era list (Prepar3D added more)"},
    {FindingRuleId::UnknownKeyEvent, "unknown-key-event", FindingSeverity::Warning,
     "a K: event not in the FSX/ESP-era list (Prepar3D added more)"},
    {FindingRuleId::NotSettable, "not-settable", FindingSeverity::Warning,
     "an A: variable written that the list marks not settable: the write does nothing"},
    {FindingRuleId::VariableIndex, "variable-index", FindingSeverity::Warning,
     "an A: variable that takes an index (:N) written without one"},
    {FindingRuleId::ImageMissing, "image-missing", FindingSeverity::Error,
     "an image that is not in the gauge's folder (nor its 640 or 1024 folder where ImageSizes asks)"},
    {FindingRuleId::MacroUndefined, "macro-undefined", FindingSeverity::Error,
     "a @name in a script that no macro of its gauge defines: the script keeps the name as written"},
    {FindingRuleId::MacroCase, "macro-case", FindingSeverity::Warning,
     "a @name that a macro of its gauge defines only in letters of another case, which the simulator "
     "may not take for it"},
    {FindingRuleId::MacroUnused, "macro-unused", FindingSeverity::Note,
     "a macro defined and used nowhere in its gauge"},
    {FindingRuleId::TextEscapeTarget, "text-escape-target", FindingSeverity::Warning,
     "a \\{fntN} or \\{imgN} in a text whose element has fewer fonts or images"},
    {FindingRuleId::MisspeltGaugeKey, "misspelt-gauge-key", FindingSeverity::Error,
     "a panel.cfg key guageNN=, which the simulator does not read as a gauge line"},
    {FindingRuleId::DuplicateGaugeLine, "duplicate-gauge-line", FindingSeverity::Warning,
     "the same gauge line twice in one window: two instances of one gauge"},
    {FindingRuleId::GaugeFileMissing, "gauge-file-missing", FindingSeverity::Error,
     "a gauge line whose file is in no folder where the simulator looks, the Gauges folder given"},
    {FindingRuleId::ModuleNotUsed, "module-not-used", FindingSeverity::Note,
     "the module is not placed and no gauge uses its variables: the panel does without it"},
    {FindingRuleId::ModuleVariablesUnused, "module-variables-unused", FindingSeverity::Note,
     "the module is placed, but no XML gauge writes a window_id_NN or reads a tessel_quorin_NN"},
    {FindingRuleId::DisableUnknownRule, "disable-unknown-rule", FindingSeverity::Warning,
     "a check: disable comment that names no rule"},
};

// Count is the last enumerator, so its value is the number of rules before it. This check catches
// a missing or extra entry when building, but it does not catch two entries swapped, or an entry
// whose id does not match its position. The cast is needed because an enum class does not convert
// to an integer on its own.
static_assert(sizeof(kRules) / sizeof(kRules[0]) == static_cast<std::size_t>(FindingRuleId::Count),
              "one entry per rule");

}  // namespace

// Takes constant time because the id's value is the index. The id must be a real rule and not
// FindingRuleId::Count, whose value equals the table's size. The reference points into the static
// table, so it stays valid for the whole program.
const FindingRule& RuleOf(FindingRuleId id) { return kRules[static_cast<std::size_t>(id)]; }

// Walks the whole table because the entries are ordered by id, not by name, so no binary search is
// possible. Case is ignored, so "Stack-Underflow" finds the entry named "stack-underflow".
const FindingRule* FindRuleNamed(std::string_view name) {
    for (const FindingRule& rule : kRules) {
        // The first matching entry in table order is returned, and the pointer addresses the
        // static table, so it stays valid for the life of the program.
        if (EqualsIgnoringCase(rule.name, name)) return &rule;
    }
    // Null is the only sign that no rule has this name; callers must check for it before reading
    // the rule.
    return nullptr;
}

// The count is written through the out parameter and taken from the array itself, and the
// static_assert keeps it equal to FindingRuleId::Count. The entries come in id order, so entry i
// is the same rule as RuleOf(static_cast<FindingRuleId>(i)).
const FindingRule* AllRules(std::size_t& count) {
    count = sizeof(kRules) / sizeof(kRules[0]);
    return kRules;
}

// Gives the lower-case word printed for each severity. The switch names all three enumerators and
// has no default case.
const char* SeverityWord(FindingSeverity severity) {
    switch (severity) {
    case FindingSeverity::Error: return "error";
    case FindingSeverity::Warning: return "warning";
    case FindingSeverity::Note: return "note";
    }
    // Reached only when the severity holds a value outside the three enumerators, for example one
    // made by a cast. Such a value is printed as "note" instead of the function ending without a
    // return value.
    return "note";
}
