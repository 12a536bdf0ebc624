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
