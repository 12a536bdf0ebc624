// `check`: reads a panel.cfg, the XML gauges its lines name and optionally
// an add-on.xml and the module's DLL, and says what will not work, as a
// compiler would: errors, warnings and notes with their file and line, then
// a table of the watched windows. Portable: the Windows program only adds a
// deeper look at the DLL.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "emulator/panel/finding_rules.h"
#include "emulator/panel/panel_findings.h"
#include "emulator/panel/panel_model.h"
#include "emulator/panel/source_location.h"

struct CheckRequest {
    std::string panelPath;
    std::vector<std::string> gaugeFolders;  // --gauges, in order
    std::string addonPath;                  // empty: no --addon
    std::string dllPath;                    // empty: no --dll
    HiddenWindowView hiddenWindows = HiddenWindowView::Strict;
    // The lint of the gauges (emulator/lint/): whether the --gauges folders'
    // gauges are linted too, and the rules --disable silences.
    bool lintStock = false;
    std::vector<const FindingRule*> disabledRules;
};

// One watched window the panel's scripts use.
struct WatchedWindowRow {
    int index = 0;
    std::string identWritten;            // the constant(s) written, "(computed)" or "(never written)"
    SourceLocation writtenAt;            // the write in force (the first of several scripts')
    std::vector<SourceLocation> readAt;  // the scripts that read tessel_quorin_NN
    std::string window;                  // the section with that ident, or "(none)"
    std::string title;
    bool beyondCount = false;
};

struct CheckReport {
    std::vector<Finding> findings;  // sorted: the panel first, then by file and line
    std::vector<WatchedWindowRow> rows;
    int windowCount = 0;      // the count the module will settle (0: none)
    std::string countSource;  // in words
    int gaugeFilesRead = 0;
    HiddenWindowView hiddenWindows = HiddenWindowView::Strict;
    int errors = 0;
    int warnings = 0;
    int notes = 0;
};

// Why the file at `path` is not a 64-bit gauge module of this kind (empty
// when it is); sets `unreadable` when the file cannot be read at all.
using DllInspector = std::function<std::string(const std::string& path, std::string& unreadable)>;

// The inspection: the file read, never run (its PE headers, exports and
// records).
std::string InspectDllHeaders(const std::string& path, std::string& unreadable);

// Fills `report`; false with `fatal` when the panel, the add-on or the DLL
// cannot be read (nothing is checked then).
bool CheckPanel(const CheckRequest& request, const DllInspector& inspectDll, CheckReport& report,
                std::string& fatal);

// The findings, one a line, the table and the summary line
// (check_report.cpp).
void PrintCheckReport(const CheckReport& report, std::ostream& out);
