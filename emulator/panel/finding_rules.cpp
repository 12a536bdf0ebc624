// The one table of findings' rules.
#include "emulator/panel/finding_rules.h"

#include "emulator/text/text_encoding.h"

namespace {

constexpr FindingRule kRules[] = {
    {FindingRuleId::FileUnreadable, "file-unreadable", FindingSeverity::Warning,
     "a file, or a part of it, that the readers cannot read as written"},
    // The scripts' evaluation.
    {FindingRuleId::StackUnderflow, "stack-underflow", FindingSeverity::Warning,
     "a word of a script takes more values than the stack holds on some path; what the simulator "
     "does then is not documented, and runs take each missing value as 0"},
    {FindingRuleId::UnknownEffect, "unknown-effect", FindingSeverity::Warning,
     "a write to window_id_NN rests on a word whose effect is not known (case, ?, %, ssub, b), on a "
     "text taken as a number or on an underflow's made-up values: what the module reads is unknown"},
    {FindingRuleId::HiddenUpdate, "hidden-update", FindingSeverity::Warning,
     "window_id_NN is written at load only by an <Update Hidden=\"Yes\"> in a window hidden at load: "
     "taken as running while hidden, as the FS2004 schema says; later versions are not documented"},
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
