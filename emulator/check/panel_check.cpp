// The checks, in the order the simulator meets the files: the panel's
// windows, the module's gauge lines and the count they give, the XML
// gauges and the names their scripts use, then the add-on and the DLL.
#include "emulator/check/panel_check.h"

#include "emulator/check/lint_report.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "emulator/check/module_install_check.h"
#include "emulator/files/file_system.h"
#include "emulator/files/file_text.h"
#include "emulator/panel/addon_package.h"
#include "emulator/panel/panel_model.h"
#include "emulator/panel/window_idents.h"
#include "emulator/pe/module_file.h"
#include "emulator/pe/pe_image.h"
#include "emulator/text/text_encoding.h"
#include "emulator/text/value_text.h"
#include "monitor/conversions.h"
#include "monitor/gauge_service.h"
#include "monitor/state.h"

namespace {

// One check run. It holds references to the request and the report, and owns the panel model, the
// add-on, the install judgement and the table's rows. Model() is meaningful only after Run has
// returned true.
class Checker {
public:
    Checker(const CheckRequest& request, CheckReport& report) : request_(request), report_(report) {}

    const PanelModel& Model() const { return model_; }

    // Adds a finding with no suggestion.
    void Add(FindingRuleId rule, const SourceLocation& where, std::string message) {
        report_.findings.push_back(MakeFinding(rule, where, std::move(message)));
    }

    // A missing --gauges folder, an unreadable add-on.xml, a panel model that cannot be built, or
    // an unreadable --dll file each set `fatal` and return false. The report may then hold only
    // part of the findings. The add-on is read before the panel model so that its Gauges folders
    // join the model's search.
    bool Run(const DllInspector& inspectDll, std::string& fatal) {
        for (const std::string& folder : request_.gaugeFolders) {
            if (!FolderExists(folder)) {
                fatal = folder + ": no such folder (given with --gauges)";
                return false;
            }
        }
        // A copy, so that the add-on's folders extend the search without touching the request.
        std::vector<std::string> gaugeFolders = request_.gaugeFolders;
        std::string text;
        std::string error;
        if (!request_.addonPath.empty()) {
            if (!ReadFileText(request_.addonPath, text, error)) {
                fatal = request_.addonPath + ": " + error;
                return false;
            }
            addon_ = ReadAddonPackage(text, request_.addonPath);
            for (const ReadProblem& problem : addon_.problems)
                Add(FindingRuleId::FileUnreadable, problem.where, problem.message);
            for (const AddonGaugeFolder& folder : addon_.gaugeFolders) {
                if (!FolderExists(folder.resolved)) {
                    Add(FindingRuleId::AddonFolderMissing, folder.where,
                        "the Gauges folder " + folder.resolved + " does not exist");
                }
                // Appended even when missing, and reported as missing just above.
                gaugeFolders.push_back(folder.resolved);
            }
        }
        if (!BuildPanelModel(request_.panelPath, gaugeFolders, request_.hiddenWindows, model_, error)) {
            fatal = request_.panelPath + ": " + error;
            return false;
        }
        // Only the --gauges folders are passed here; the add-on's folders reach the install check
        // through the add-on itself.
        install_ = CheckModuleInstall(model_, request_.gaugeFolders,
                                      request_.addonPath.empty() ? nullptr : &addon_, request_.dllPath,
                                      inspectDll);
        // Only a --dll file leaves unreadable set; a found DLL that cannot be read becomes a
        // finding instead.
        if (!install_.unreadable.empty()) {
            fatal = request_.dllPath + ": " + install_.unreadable;
            return false;
        }
        for (Finding& finding : ModuleFindings(model_)) report_.findings.push_back(std::move(finding));
        report_.gaugeFilesRead = static_cast<int>(model_.files.size());
        CollectRows();
        // The DLL where the simulator looks for it, and its records.
        report_.findings.insert(report_.findings.end(), install_.findings.begin(),
                                install_.findings.end());
        Finish();
        return true;
    }

private:
    const PanelConfig& Panel() const { return model_.config; }
    const PanelGaugeLine& LineOf(std::size_t index) const { return model_.GaugeOf(model_.lines[index]); }

    // operator[] makes the row on first use, and its index is set on every call.
    WatchedWindowRow& Row(int index) {
        WatchedWindowRow& row = rows_[index];
        row.index = index;
        return row;
    }

    // The table: for each NN the module publishes that a script uses, the
    // ident in force, who writes it and who reads it.
    void CollectRows() {
        // Only published names outside the Count family make rows. A row is marked beyond the
        // count when its index is at or above a settled count: with a count of 4, index 4 is
        // marked and index 3 is not. Only reads of the Status family are listed as readers.
        for (const ModelGaugeFile& file : model_.files) {
            for (const VariableUse& use : file.uses) {
                const ModuleVariableName name = ReadModuleVariableName(use.name);
                if (!name.published || name.family == ModuleVariableFamily::Count) continue;
                WatchedWindowRow& row = Row(name.index);
                if (model_.count.settles && name.index >= model_.count.count) row.beyondCount = true;
                if (name.family == ModuleVariableFamily::Status && !use.isWrite)
                    row.readAt.push_back(use.where);
            }
        }
        // Superseded writes and writes to unpublished names add nothing to the table.
        for (const WindowIdWrite& write : model_.windowIdWrites) {
            if (write.name.published && !write.superseded) RowOfWrite(write);
        }
    }

    void RowOfWrite(const WindowIdWrite& write) {
        const VariableUse& use = *write.use;
        WatchedWindowRow& row = Row(write.name.index);
        // A write that never runs only fills empty cells. The first write that does run replaces
        // "(not run)" and clears the values seen, so only running writes are listed.
        if (!write.runs) {
            if (row.identWritten.empty()) row.identWritten = "(not run)";
            if (row.writtenAt.line == 0) row.writtenAt = use.where;
            return;
        }
        std::set<std::string>& seen = valuesWritten_[write.name.index];
        if (row.writtenAt.line == 0 || row.identWritten == "(not run)") {
            row.writtenAt = use.where;
            row.identWritten.clear();
            seen.clear();
        }
        // Every value written by scripts that run, in file order, each once.
        const auto addWritten = [&row, &seen](const std::string& written) {
            // The set keeps each value once: writes of 3, 3 and 5 give "3, 5".
            if (!seen.insert(written).second) return;
            row.identWritten += (row.identWritten.empty() ? "" : ", ") + written;
        };
        // An unknown value with doubt shows "(unknown)". An unknown value with no doubt shows
        // "(computed)".
        if (!write.doubt.empty() && !use.constantKnown) {
            addWritten("(unknown)");  // the unknown-effect warning says why
            return;
        }
        if (!use.constantKnown) {
            addWritten("(computed)");
            return;
        }
        const std::uint16_t ident = WindowIdentifierFromValue(use.constant);
        addWritten(FormatValue(use.constant));
        // The window is named from the first constant that maps to one. Later constants are added
        // to the values but do not change it.
        if (!row.window.empty()) return;
        // A panel window with the ident comes first, shown as its [section] and its title.
        // Otherwise the simulator's name for the ident is used. With neither, Finish writes
        // "(none)".
        if (const PanelWindow* window = model_.WindowWithIdent(ident)) {
            row.window = "[" + window->section + "]";
            const PanelWindowTitle* title = Panel().TitleOf(window->number);
            row.title = title != nullptr ? title->title : "";
            return;
        }
        const std::string_view simulatorName = IdentNameOfValue(ident);
        if (!simulatorName.empty()) row.window = std::string(simulatorName);
    }

    void Finish() {
        // The map iterates in ascending index, so the table's rows come in NN order.
        for (auto& [index, row] : rows_) {
            if (row.identWritten.empty()) row.identWritten = "(never written)";
            if (row.window.empty()) row.window = "(none)";
            report_.rows.push_back(row);
        }
        // The DLL's findings (line 0) and the panel's first, then each file by line.
        SortFindings(report_.findings, {install_.dllPath, Panel().path});
        // These counts stand only until AddLintFindings counts the merged findings again.
        const FindingCounts counts = CountFindings(report_.findings);
        report_.errors = counts.errors;
        report_.warnings = counts.warnings;
        report_.notes = counts.notes;
        // A module no view updates at load settles no count until the pilot
        // shows its window; the placement's warning says so.
        report_.windowCount = model_.count.settles && ModuleUpdatedAtLoad(model_) ? model_.count.count
                                                                                  : 0;
        // countSource is copied even when windowCount is 0.
        report_.countSource = model_.count.source;
        report_.hiddenWindows = request_.hiddenWindows;
    }

    const CheckRequest& request_;
    CheckReport& report_;
    PanelModel model_;
    AddonPackage addon_;
    ModuleInstallCheck install_;
    // Keyed by NN.
    std::map<int, WatchedWindowRow> rows_;
    std::map<int, std::set<std::string>> valuesWritten_;  // by row: the values in its identWritten
};

}  // namespace

// An unreadable file returns an empty problem with `unreadable` filled. Otherwise the problem text
// is GaugeModuleFileProblem's, and Inspect treats an empty text as no problem.
std::string InspectDllHeaders(const std::string& path, std::string& unreadable) {
    std::string text;
    if (!ReadFileBytes(path, text, unreadable)) return "";
    return GaugeModuleFileProblem(std::vector<unsigned char>(text.begin(), text.end()));
}

// The lint's findings are merged only when Run succeeds. On a fatal error the report holds just
// what Run had gathered so far.
bool CheckPanel(const CheckRequest& request, const DllInspector& inspectDll, CheckReport& report,
                std::string& fatal) {
    // Resets the report so that one reused across runs starts empty.
    report = CheckReport{};
    Checker checker(request, report);
    if (!checker.Run(inspectDll, fatal)) return false;
    AddLintFindings(checker.Model(), request, report);
    return true;
}
