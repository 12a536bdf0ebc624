// Every kind of finding that any tool reports, named once: the rule's name
// (printed in brackets at the end of each finding, as linters print it, and
// given to --disable), its severity and a one-line description. `check`,
// `try` and the lint of the gauges all report through this one table, so a
// finding has the same name, severity and wording wherever it is printed.
//
// Severity, for every rule:
// - error: the tool knows that a lamp will not follow its window as written,
//   that the simulator will not load the module as installed, or that a
//   gauge's script cannot do what it says;
// - warning: it depends on what no tool can know (the pilot's click, the
//   simulator's undocumented behaviour), and the message says which
//   assumption was taken;
// - note: a fact worth knowing that breaks nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class FindingSeverity { Error, Warning, Note };

// One entry per rule; the table in finding_rules.cpp is in this order.
enum class FindingRuleId : std::uint16_t {
    FileUnreadable,  // a file the readers cannot read as written
    // The module's DLL as the simulator finds it (module_install).
    ModuleDllNotFound,  // in none of the folders where the simulator looks
    ModuleDllNearMiss,  // not found, and a file or add-on component comes near
    ModuleDllUnusable,  // found, but its file is no 64-bit gauge module of this kind
    ModuleDllGiven,     // --dll names the file checked or loaded in its place
    // The module's placement, count, variables and windows (panel_findings).
    AddonFolderMissing,
    ModuleNotPlaced,
    ModuleLineNearMiss,  // a line meant for the module that places nothing, beside the one named
    ModuleInWindowNeverCreated,
    ModulePlacedTwiceInWindow,
    ConflictingParameterTexts,
    ModuleOnlyInHiddenWindows,
    ModuleOnlyInVirtualCockpit,
    ModuleOnlyPastTitlesGap,
    ParameterTextNoWindows,
    ParameterTextLeftOut,
    ParameterTextEmpty,
    CountVariableBesideText,
    CountSettlesNothing,
    CountWrittenTwice,
    NeverPublished,
    BeyondCount,
    WrongVariableKind,
    WindowIdNeverWritten,
    ReadWriterNotRead,
    GaugesNotRead,
    UnreadGaugeMayWrite,
    IdentWordInScript,
    ScriptCannotRun,
    StackUnderflow,  // a word takes more values than the stack holds
    UnknownEffect,   // a write to window_id_NN rests on an effect not known
    HiddenUpdate,    // a write that runs at load only through <Update Hidden="Yes">
    WriterNeverRuns,
    WriterOnlyOnClick,
    WriterNotAtLoad,
    WriterOnlyInVirtualCockpit,
    WriterInHiddenElement,
    WriterAfterPublish,
    ComputedIdent,
    IdentNotWhole,
    IdentNoWindow,
    IdentOfSimulatorWindow,
    WindowPastTitlesGap,
    WatchedWindowPastTitlesGap,
    WindowWithoutTitle,
    WatchedWindowWithoutTitle,
    UnknownIdentName,
    IdentOutOfRange,
    DuplicateIdent,
    WatchedDuplicateIdent,
    NotFollowed,
    ComputedIdentNoWindow,
    // The lint of the aircraft's gauges (emulator/lint/).
    UnbalancedParenthesis,
    UnclosedQuote,
    UnbalancedBlock,
    UnbalancedTextBlock,
    UnknownWord,     // a word the script language does not have
    ValuesLeftOver,  // values left at a script's end where its kind wants none, or one
    RegisterOutOfRange,
    RegisterNeverSet,
    LuaNotLinted,
    ReadNeverWritten,
    NearMissName,
    WrittenNeverRead,
    UnknownPrefix,
    UnknownUnit,
    UnitOnEvent,
    UnknownAircraftVariable,
    UnknownKeyEvent,
    NotSettable,
    VariableIndex,
    ImageMissing,
    MacroUndefined,
    MacroCase,
    MacroUnused,
    TextEscapeTarget,
    MisspeltGaugeKey,
    DuplicateGaugeLine,
    GaugeFileMissing,
    ModuleNotUsed,
    ModuleVariablesUnused,
    DisableUnknownRule,
    Count  // not a rule: the number of rules
};

struct FindingRule {
    FindingRuleId id;
    const char* name;  // lower case, words joined by '-': "read-never-written"
    FindingSeverity severity;
    const char* summary;  // one line: what the rule finds
};

// The rule behind `id`.
const FindingRule& RuleOf(FindingRuleId id);
// The rule of that name (any case); null when none has it.
const FindingRule* FindRuleNamed(std::string_view name);
// Every rule, in the table's order.
const FindingRule* AllRules(std::size_t& count);

// "error", "warning", "note".
const char* SeverityWord(FindingSeverity severity);
