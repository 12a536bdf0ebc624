// The lint of a whole aircraft, over the panel model that check builds:
// every XML gauge the panel places, script by script and as a file, the L:
// names across all of them, and the panel.cfg's gauge lines. Gauges of the
// simulator's stock folders are read for the names they write but linted
// only when asked. The findings come sorted by file (in the order the panel
// meets them) and line, with those that disable comments silence left out.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "emulator/lint/disable_comments.h"
#include "emulator/lint/lint_finding.h"
#include "emulator/panel/panel_model.h"

struct LintResult {
    std::vector<LintFinding> findings;
    // By gauge file: what its disable comments silence, for check's own
    // findings in that file too.
    std::map<std::string, std::vector<SilencedRange>> silenced;
};

LintResult LintAircraft(const PanelModel& model, const LintOptions& options);

// Whether any gauge of the model reads or writes the module's variables.
bool UsesModuleVariables(const PanelModel& model);
