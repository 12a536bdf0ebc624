// Writes the timeline's events as CSV rows (RFC 4180 quoting).
#include "emulator/report/csv_writer.h"

#include <cstdio>

#include "emulator/text/printable_text.h"
#include "emulator/report/timeline_text.h"
#include "emulator/text/text_format.h"

namespace {

// Gives the word written in the event column for each event kind; a value outside the listed cases
// falls through to an empty cell.
const char* KindName(EventKind kind) {
    switch (kind) {
    case EventKind::ModuleStart: return "start";
    case EventKind::Action: return "action";
    case EventKind::ValueChange: return "value";
    case EventKind::CountSettled: return "count_settled";
    case EventKind::UpdatesTakeOver: return "updates_take_over";
    case EventKind::ExpectHeld: return "expect_held";
    case EventKind::ExpectFailed: return "expect_failed";
    case EventKind::ModuleStop: return "stop";
    case EventKind::Reload: return "reload";
    case EventKind::HostCall: return "host_call";
    case EventKind::ElementShown: return "element_shown";
    case EventKind::ElementHidden: return "element_hidden";
    case EventKind::ScriptWrite: return "script_write";
    case EventKind::ScriptReport: return "script_report";
    case EventKind::Fault: return "fault";
    }
    return "";
}

// Gives the word for the source column; Start and Stop are written as module_init and
// module_deinit rather than as their enumerator names.
const char* SourceName(CallSource source) {
    switch (source) {
    case CallSource::Scenario: return "scenario";
    case CallSource::Start: return "module_init";
    case CallSource::Tick: return "tick";
    case CallSource::Update: return "update";
    case CallSource::Stop: return "module_deinit";
    case CallSource::Service: return "service";
    }
    return "";
}

// Builds one row in the header's column order. Cells that do not apply stay empty, so every row
// has the same eleven cells (ten commas) and ends with a newline.
std::string Row(const TimelineEvent& event) {
    const std::string time = FormatText("%.6f", event.time);
    const bool isChange = event.kind == EventKind::ValueChange;
    const bool isExpect = event.kind == EventKind::ExpectHeld || event.kind == EventKind::ExpectFailed;
    std::string before;
    // The before cell is filled only when the variable had a value before the event, so a
    // variable's first change leaves it empty.
    if ((isChange || isExpect) && event.existed) before = FormatValue(event.before);
    const std::string after = isChange || isExpect ? FormatValue(event.after) : "";
    const std::string count = event.kind == EventKind::CountSettled ? std::to_string(event.count) : "";
    // A line of zero or less means the event came from no scenario line, and the cell is left
    // empty.
    const std::string line = event.line > 0 ? std::to_string(event.line) : "";
    // Only value changes, settled counts and host calls write a source; for any other kind the
    // source cell is empty.
    const bool hasSource = isChange || event.kind == EventKind::CountSettled ||
                           event.kind == EventKind::HostCall;
    const std::string source = hasSource ? SourceName(event.source) : "";
    // Of all the cells, only name and detail pass through CsvCell, so only they are quoted and
    // escaped.
    return std::string(time) + "," + std::to_string(event.update) + "," + std::to_string(event.tick) +
           "," + KindName(event.kind) + "," + line + "," + source + "," + CsvCell(event.name) + "," +
           before + "," + after + "," + count + "," + CsvCell(event.detail) + "\n";
}

}  // namespace

std::string CsvCell(const std::string& text) {
    std::string printable = PrintableUtf8(text);
    // Text without a comma or a quote is written bare. Otherwise the whole cell is quoted and each
    // inner quote is doubled: a,"b becomes "a,""b".
    if (printable.find_first_of(",\"") == std::string::npos) return printable;
    std::string quoted = "\"";
    for (const char c : printable) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string TimelineCsv(const Timeline& timeline) {
    // The header comes first, then one row per event in the timeline's order.
    std::string csv = "time_s,update,tick,event,line,source,name,before,after,count,detail\n";
    for (const TimelineEvent& event : timeline.events) csv += Row(event);
    return csv;
}
