// `<!-- check: disable RULE [RULE...] -->` in a gauge: silences the rules
// named for the element that follows the comment (its start tag's line to
// the line before the next element that is not inside it), or for the
// whole file when the comment comes before the root element.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "emulator/lint/lint_finding.h"
#include "emulator/panel/xml_document.h"

struct SilencedRange {
    const FindingRule* rule = nullptr;
    int firstLine = 0;
    int lastLine = 0;  // inclusive; a large number for the rest of the file
};

// The ranges the comments of `content` (parsed as `doc`) silence; a rule
// name no rule has is a finding at the comment's line.
std::vector<SilencedRange> ReadDisableComments(std::string_view content, const XmlDocument& doc,
                                               const std::string& path, LintSink& sink);

// The rule names of a list, as a comment or --disable writes it: separated
// by commas, blanks or both (`a, b c`).
std::vector<std::string_view> SplitRuleNames(std::string_view names);

// The rule whose name comes nearest to `name`; empty when none is near.
std::string NearestRuleName(std::string_view name);

bool IsSilenced(const std::vector<SilencedRange>& ranges, const FindingRule* rule, int line);
