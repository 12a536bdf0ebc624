// What the lint of an aircraft's gauges finds and what it is asked: a
// finding names its rule (emulator/panel/finding_rules.h), which gives its
// severity; the options say which folders are linted.
#pragma once

#include <string>
#include <vector>

#include "emulator/panel/finding_rules.h"
#include "emulator/panel/source_location.h"

struct LintFinding {
    FindingRuleId rule = FindingRuleId::FileUnreadable;
    SourceLocation where;
    int column = 0;  // 1-based; 0 when only the line is known
    std::string message;
    std::string suggestion;  // the fix in a few words, when one is known
};

struct LintOptions {
    // The simulator's stock folders (--gauges): their gauges are read for
    // the names they write, but linted only when asked.
    std::vector<std::string> stockFolders;
    bool lintStock = false;
};

// Adds findings to a list, one call a finding.
class LintSink {
public:
    explicit LintSink(std::vector<LintFinding>& findings) : findings_(findings) {}
    void Add(FindingRuleId rule, const SourceLocation& where, std::string message,
             std::string suggestion = std::string(), int column = 0) {
        findings_.push_back({rule, where, column, std::move(message), std::move(suggestion)});
    }

private:
    std::vector<LintFinding>& findings_;
};
