// Prints a check's report: the findings one a line, the table of watched
// windows with columns as wide as their widest cell, and the summary line.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "emulator/text/module_variable_names.h"
#include "emulator/check/panel_check.h"
#include "emulator/check/lint_report.h"
#include "emulator/text/printable_text.h"
#include "emulator/text/value_text.h"
#include "monitor/state.h"

namespace {

// The first reader's place, and how many more there are.
std::string ReadersText(const WatchedWindowRow& row) {
    // An empty readAt gives "-", so the cell is never blank; three readers give the first one's
    // location followed by " (+2)".
    if (row.readAt.empty()) return "-";
    std::string text = FormatLocation(row.readAt.front());
    if (row.readAt.size() > 1) text += " (+" + std::to_string(row.readAt.size() - 1) + ")";
    return text;
}

}  // namespace

// Only reads the report, so CheckPanel must have filled it first. The findings come first, the
// table only when there are rows, then the counts by rule, the hidden windows and the summary
// line.
void PrintCheckReport(const CheckReport& report, std::ostream& out) {
    for (const Finding& finding : report.findings) out << FormatFinding(finding) << "\n";
    if (!report.rows.empty()) {
        // Columns as wide as their widest cell.
        std::vector<std::vector<std::string>> cells{
            {"NN", "ident written", "where", "window", "title", "read at"}};
        for (const WatchedWindowRow& row : report.rows) {
            // The NN cell is WindowIdName with the length of kIdNamePrefix cut from its front. A
            // writtenAt line of 0 means no write was placed and prints "-". When there is no
            // title, " (beyond the count)" loses its leading space.
            cells.push_back(
                {WindowIdName(row.index).substr(std::strlen(kIdNamePrefix)), row.identWritten,
                 row.writtenAt.line > 0 ? FormatLocation(row.writtenAt) : "-", row.window,
                 row.title + (row.beyondCount
                                  ? (row.title.empty() ? "" : " ") + std::string("(beyond the count)")
                                  : ""),
                 ReadersText(row)});
        }
        // The header row is measured with the rows, so a column is never narrower than its
        // heading.
        std::vector<std::size_t> widths(cells.front().size(), 0);
        for (const auto& line : cells) {
            for (std::size_t i = 0; i < line.size(); ++i)
                widths[i] = std::max(widths[i], line[i].size());
        }
        out << "\nwatched windows:\n";
        for (const auto& line : cells) {
            std::string text = " ";
            for (std::size_t i = 0; i < line.size(); ++i) {
                text += " " + line[i];
                // A cell is padded to its column's width plus one space, and the next cell adds
                // its own " ". With width 5 and cell "ab", 4 spaces plus 1 leave 5 spaces before
                // the next cell. The last cell is not padded.
                if (i + 1 < line.size()) text.append(widths[i] - line[i].size() + 1, ' ');
            }
            while (!text.empty() && text.back() == ' ') text.pop_back();
            out << EscapedUtf8(text) << "\n";
        }
        out << "\n";
    }
    PrintRuleCounts(report, out);
    out << HiddenWindowViewText(report.hiddenWindows) << "\n";
    out << "check: " << Plural(report.errors, "error", "errors") << ", "
        << Plural(report.warnings, "warning", "warnings") << ", "
        << Plural(report.notes, "note", "notes") << "; ";
    // Finish leaves windowCount at 0 when the count does not settle or no view updates the module
    // at load, so 0 reads as "no window count settled".
    if (report.windowCount > 0) {
        out << Plural(report.windowCount, "window", "windows") << " watched, "
            << EscapedUtf8(report.countSource);
    } else {
        out << "no window count settled";
    }
    out << "; " << Plural(report.gaugeFilesRead, "XML gauge", "XML gauges") << " read\n";
}
