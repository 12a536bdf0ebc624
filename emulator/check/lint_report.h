// The lint's findings in check's report: they come first, by file, the
// module's findings after them; --disable and the gauges' disable comments
// silence findings of either kind; a panel that neither places the module
// nor uses its variables gets a note for the module's absence, not an
// error. Also the two other ways of printing the findings: a count by rule,
// and one JSON object a finding.
#pragma once

#include <ostream>

#include "emulator/check/panel_check.h"
#include "emulator/panel/panel_model.h"

// Lints the aircraft of `model` and merges the findings into `report`,
// counting its errors, warnings and notes again.
void AddLintFindings(const PanelModel& model, const CheckRequest& request, CheckReport& report);

// "findings by rule: image-missing 2, read-never-written 5"; nothing when no
// finding has a rule.
void PrintRuleCounts(const CheckReport& report, std::ostream& out);

// One JSON object a line and a finding: file, line, column, severity, rule,
// message, suggestion.
void PrintFindingsJson(const CheckReport& report, std::ostream& out);
