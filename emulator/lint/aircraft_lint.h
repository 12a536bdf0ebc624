// The lint of a whole aircraft, over the panel model that check builds:
// every XML gauge the panel places, script by script and as a file, the L:
// names across all of them, and the panel.cfg's gauge lines. Gauges of the
// simulator's stock folders are read for the names they write but linted
// only when asked. The findings come sorted by file (in the order the panel
// meets them) and line, with those that disable comments silence left out.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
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

// Orders findings (anything with a `where`) by file, in the order the panel
// meets them: its panel.cfg, its gauge files, then any other file in the
// order of its first finding; then by line. Stable: the findings of one
// line keep their order. Each finding's file is ranked once, not at each
// comparison.
template <class Found>
void OrderByFileAndLine(const PanelModel& model, std::vector<Found>& findings) {
    std::unordered_map<std::string, std::size_t> rank{{model.path, 0}};
    for (const ModelGaugeFile& file : model.files) rank.emplace(file.path, rank.size());
    std::vector<std::pair<std::size_t, Found*>> ranked;
    ranked.reserve(findings.size());
    for (Found& finding : findings)
        ranked.emplace_back(rank.emplace(finding.where.file, rank.size()).first->second, &finding);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->where.line < b.second->where.line;
    });
    std::vector<Found> ordered;
    ordered.reserve(ranked.size());
    for (const auto& entry : ranked) ordered.push_back(std::move(*entry.second));
    findings = std::move(ordered);
}
