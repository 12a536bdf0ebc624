// The one table of findings' rules.
#include "emulator/panel/finding_rules.h"

#include "emulator/text/text_encoding.h"

namespace {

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
    // The lint of the aircraft's gauges (emulator/lint/; docs/check-and-try.md, "Lint rules").
    {FindingRuleId::UnbalancedParenthesis, "unbalanced-parenthesis", FindingSeverity::Error,
     "a variable reference's parenthesis opened and not closed on its line, or closed and never opened"},
    {FindingRuleId::UnclosedQuote, "unclosed-quote", FindingSeverity::Error,
     "a string literal whose closing quote is missing"},
    {FindingRuleId::UnbalancedBlock, "unbalanced-block", FindingSeverity::Error,
     "an if{ or els{ never closed by }, a } that closes nothing, an els{ that follows no if{ block"},
    {FindingRuleId::UnbalancedTextBlock, "unbalanced-text-block", FindingSeverity::Error,
     "a text's %( without ), %{if} without %{end}, %{loop} without %{next}, or the reverse"},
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
    {FindingRuleId::DisableUnknownRule, "disable-unknown-rule", FindingSeverity::Warning,
     "a check: disable comment that names no rule"},
};

static_assert(sizeof(kRules) / sizeof(kRules[0]) == static_cast<std::size_t>(FindingRuleId::Count),
              "one entry per rule");

}  // namespace

const FindingRule& RuleOf(FindingRuleId id) { return kRules[static_cast<std::size_t>(id)]; }

const FindingRule* FindRuleNamed(std::string_view name) {
    for (const FindingRule& rule : kRules) {
        if (EqualsIgnoringCase(rule.name, name)) return &rule;
    }
    return nullptr;
}

const FindingRule* AllRules(std::size_t& count) {
    count = sizeof(kRules) / sizeof(kRules[0]);
    return kRules;
}

const char* SeverityWord(FindingSeverity severity) {
    switch (severity) {
    case FindingSeverity::Error: return "error";
    case FindingSeverity::Warning: return "warning";
    case FindingSeverity::Note: return "note";
    }
    return "note";
}
