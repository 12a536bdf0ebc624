// The lint's findings in check's report (see lint_report.h).
#include "emulator/check/lint_report.h"

#include <algorithm>
#include <map>
#include <utility>

#include "emulator/lint/aircraft_lint.h"
#include "emulator/panel/module_line.h"
#include "emulator/panel/panel_findings.h"
#include "emulator/text/json_text.h"

namespace {

// The finding check gives when no line places the module.
bool IsMissingPlacement(const Finding& finding) {
    // Rules are compared by address: RuleOf hands out one rule object per id.
    return finding.rule == &RuleOf(FindingRuleId::ModuleNotPlaced);
}

// A gauge line that means the module, spelt right or as a near miss, says
// the panel means to use it: its absence stays an error.
bool NamesTheModule(const PanelModel& model) {
    // One gauge line in any window that MeansTheModule is enough to keep the module's absence an
    // error.
    for (const PanelWindow& window : model.config.windows) {
        for (const PanelGaugeLine& line : window.gauges) {
            if (MeansTheModule(line)) return true;
        }
    }
    return false;
}

// FileUnreadable findings are split off from the module's other findings so they can be placed
// among the lint's findings by file.
bool IsFileFault(const Finding& finding) {
    return finding.rule == &RuleOf(FindingRuleId::FileUnreadable);
}

// The lint's findings with the faults of the files themselves (XML not well
// formed, a panel.cfg line not read) among them, so that one file's
// findings come together, in the lint's own order.
std::vector<Finding> WithFileFaults(const PanelModel& model, std::vector<Finding> lintFindings,
                                    std::vector<Finding> fileFaults) {
    // With no file faults, the lint's own order stands as it is. Otherwise the faults are appended
    // and the whole list is reordered by file and line.
    if (fileFaults.empty()) return lintFindings;
    for (Finding& fault : fileFaults) lintFindings.push_back(std::move(fault));
    OrderByFileAndLine(model, lintFindings);
    return lintFindings;
}

// A finding without a rule is never silenced. A rule listed in disabledRules silences it
// everywhere. Otherwise only the silenced ranges recorded for the finding's own file are checked,
// at its line.
bool Silenced(const Finding& finding, const CheckRequest& request, const LintResult& lint) {
    if (finding.rule == nullptr) return false;
    if (std::find(request.disabledRules.begin(), request.disabledRules.end(), finding.rule) !=
        request.disabledRules.end())
        return true;
    const auto ranges = lint.silenced.find(finding.where.file);
    return ranges != lint.silenced.end() && IsSilenced(ranges->second, finding.rule, finding.where.line);
}

}  // namespace

// Rebuilds report.findings in this order: the lint's findings with the file faults merged by file,
// then the module's findings. Silenced findings are then dropped and the counts are taken again,
// so the counts set by Checker::Finish are replaced. The report must already hold the module's
// findings.
void AddLintFindings(const PanelModel& model, const CheckRequest& request, CheckReport& report) {
    LintOptions options;
    options.stockFolders = request.gaugeFolders;
    options.lintStock = request.lintStock;
    const LintResult lint = LintAircraft(model, options);
    // The module counts as unused only when all four hold: no placement, none placed but not
    // created, no use of its variables, and no line naming it.
    const bool moduleUnused = model.placements.empty() && model.placementsNotCreated.empty() &&
                              !UsesModuleVariables(model) && !NamesTheModule(model);
    std::vector<Finding> lintFindings;
    for (const LintFinding& found : lint.findings) {
        Finding finding = MakeFinding(found.rule, found.where, found.message, found.suggestion);
        finding.column = found.column;
        lintFindings.push_back(std::move(finding));
    }
    std::vector<Finding> fileFaults;
    std::vector<Finding> moduleFindings;
    // The findings are moved out of the report. The emptied entries do not survive, because
    // report.findings is cleared before it is rebuilt.
    for (Finding& finding : report.findings)
        (IsFileFault(finding) ? fileFaults : moduleFindings).push_back(std::move(finding));
    std::vector<Finding> findings = WithFileFaults(model, std::move(lintFindings),
                                                   std::move(fileFaults));
    for (Finding& finding : moduleFindings) {
        // A panel that does without the module needs no DLL of it.
        if (moduleUnused && finding.rule != nullptr &&
            (finding.rule->id == FindingRuleId::ModuleDllNotFound ||
             finding.rule->id == FindingRuleId::ModuleDllNearMiss))
            continue;
        if (moduleUnused && IsMissingPlacement(finding)) {
            finding.rule = &RuleOf(FindingRuleId::ModuleNotUsed);
            finding.severity = finding.rule->severity;
            finding.where = {model.path, 0};
            finding.message =
                std::string(kModuleGaugeLine) +
                " is not placed, and no gauge reads or writes its variables: the panel does without it";
        }
        findings.push_back(std::move(finding));
    }
    report.findings.clear();
    for (Finding& finding : findings) {
        if (!Silenced(finding, request, lint)) report.findings.push_back(std::move(finding));
    }
    // The counts are taken after the silenced findings are dropped, so silenced findings count
    // toward nothing.
    const FindingCounts counts = CountFindings(report.findings);
    report.errors = counts.errors;
    report.warnings = counts.warnings;
    report.notes = counts.notes;
}

void PrintRuleCounts(const CheckReport& report, std::ostream& out) {
    // std::map orders the rules by name, so the line is alphabetical whatever order the findings
    // come in.
    std::map<std::string, int> counts;
    for (const Finding& finding : report.findings) {
        if (finding.rule != nullptr) ++counts[finding.rule->name];
    }
    if (counts.empty()) return;
    out << "findings by rule:";
    // The separator is " " for the first rule and ", " after it, giving "findings by rule: a 1, b
    // 2".
    const char* separator = " ";
    for (const auto& [name, count] : counts) {
        out << separator << name << " " << count;
        separator = ", ";
    }
    out << "\n";
}

// Each finding's object ends in "\n", one to a line. A finding without a rule gets the JSON
// literal null, not a string.
void PrintFindingsJson(const CheckReport& report, std::ostream& out) {
    for (const Finding& finding : report.findings) {
        out << "{\"file\":" << JsonString(finding.where.file) << ",\"line\":" << finding.where.line
            << ",\"column\":" << finding.column
            << ",\"severity\":" << JsonString(SeverityWord(finding.severity)) << ",\"rule\":"
            << (finding.rule != nullptr ? JsonString(finding.rule->name) : std::string("null"))
            << ",\"message\":" << JsonString(finding.message)
            << ",\"suggestion\":" << JsonString(finding.suggestion) << "}\n";
    }
}
