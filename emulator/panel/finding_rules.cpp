// The one table of findings' rules.
#include "emulator/panel/finding_rules.h"

#include "emulator/text/text_encoding.h"

namespace {

constexpr FindingRule kRules[] = {
    {FindingRuleId::FileUnreadable, "file-unreadable", FindingSeverity::Warning,
     "a file, or a part of it, that the readers cannot read as written"},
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
