// The panel.cfg reader: window titles, 2D windows and virtual cockpit
// sections with their gauge lines, as real files are written (keys and
// sections in any case, `//` and `;` comments, CRLF, tabs). It reads the
// file's text as ReadFileText gives it, decoded to UTF-8 whatever the file
// was saved as (Windows-1252, UTF-16). Every item keeps its file and line.
// Portable; never fails on content: what it cannot read becomes a problem
// with its line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emulator/panel/source_location.h"

// One `gaugeNN=MODULE!GAUGE, x, y[, w[, h[, parameter text]]]` line.
struct PanelGaugeLine {
    SourceLocation where;
    std::string key;     // as written, e.g. "gauge00" or "GAUGE12"
    int number = -1;     // NN; -1 when the key has no number
    std::string name;    // the first field, trimmed: "MODULE!GAUGE"
    std::string module;  // before '!' (the whole name when none)
    std::string gauge;   // after '!'; empty when there is no '!'
    bool hasBang = false;
    std::vector<std::string> positionFields;  // x, y, w, h as written (trimmed; may be empty)
    bool hasParameterText = false;            // a sixth field is present
    std::string parameterText;                // everything after the fifth comma, trimmed
};

// A `[WindowNN]` or `[VcockpitNN]` section.
struct PanelWindow {
    SourceLocation where;  // the section header's line
    std::string section;   // as written, trimmed: "Window01"
    int number = -1;       // NN
    bool isVirtualCockpit = false;
    bool hasIdent = false;
    std::string identText;  // as written, trimmed
    SourceLocation identWhere;
    bool identKnown = false;  // a number or a name of the table
    bool identIsNumber = false;
    std::int64_t identValue = 0;  // valid when identKnown
    bool hasVisible = false;
    bool visible = false;  // shown when the panel loads
    SourceLocation visibleWhere;
    std::vector<PanelGaugeLine> gauges;
};

// One `WindowNN=title` line of `[Window Titles]`.
struct PanelWindowTitle {
    SourceLocation where;
    int number = -1;
    std::string title;  // UTF-8
};

struct PanelConfig {
    std::string path;
    std::vector<PanelWindowTitle> titles;  // in file order
    // Windows the simulator creates: Window00 upward to the first gap in
    // the titles' numbering, at most 64.
    int createdWindowCount = 0;
    std::vector<PanelWindow> windows;  // [WindowNN] and [VcockpitNN], in file order
    std::vector<ReadProblem> problems;

    // The title of window `number`, or nothing.
    const PanelWindowTitle* TitleOf(int number) const;
};

// At most 64 2D windows are created.
constexpr int kMaxCreatedWindows = 64;

// Reads panel.cfg content (UTF-8, see above); `path` is used in locations only.
PanelConfig ReadPanelConfig(const std::string& content, const std::string& path);

// Splits one gauge line's value (what follows `gaugeNN=`) into its fields.
PanelGaugeLine ParseGaugeLineValue(const std::string& value);
