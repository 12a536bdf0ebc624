// The findings about the module that `check` and `try` both report, worked
// out once from the panel model: the windows and their idents, the
// module's placements and the count they give, every read and write of the
// module's variables. Each finding carries its rule (finding_rules.h), so
// both tools print it with the same name, severity and words.
#pragma once

#include <string>
#include <vector>

#include "emulator/panel/finding_rules.h"
#include "emulator/panel/panel_model.h"
#include "emulator/panel/source_location.h"

struct Finding {
    FindingSeverity severity = FindingSeverity::Note;
    SourceLocation where;
    std::string message;
    // The rule that found it, printed in brackets after the message; null
    // for the findings not yet named by a rule.
    const FindingRule* rule = nullptr;
    int column = 0;          // 1-based; 0 when only the line is known
    std::string suggestion;  // the fix in a few words, when one is known
};

// A finding of `rule`, with the rule's severity.
Finding MakeFinding(FindingRuleId rule, const SourceLocation& where, std::string message,
                    std::string suggestion = "");

// Every finding about the module that the model shows, in no set order.
std::vector<Finding> ModuleFindings(const PanelModel& model);

// Sorts by file, then line: the files of `firstFiles` first, in that order,
// then the others in order of their first finding.
void SortFindings(std::vector<Finding>& findings, const std::vector<std::string>& firstFiles);

// "FILE:LINE: severity: message [rule]", as both tools print a finding, in
// UTF-8 whatever bytes it holds.
std::string FormatFinding(const Finding& finding);

struct FindingCounts {
    int errors = 0;
    int warnings = 0;
    int notes = 0;
};
FindingCounts CountFindings(const std::vector<Finding>& findings);
