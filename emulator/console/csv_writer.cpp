// Writes the timeline's events as CSV rows (RFC 4180 quoting).
#include "emulator/console/csv_writer.h"

#include "emulator/console/timeline_text.h"
#include "emulator/text_format.h"

namespace {

// Any value outside these cases yields an empty cell; SourceName below does the same.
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
    }
    return "";
}

const char* SourceName(CallSource source) {
    switch (source) {
    case CallSource::Scenario: return "scenario";
    case CallSource::Start: return "module_init";
    case CallSource::Tick: return "tick";
    case CallSource::Update: return "update";
    case CallSource::Stop: return "module_deinit";
    }
    return "";
}

std::string Row(const TimelineEvent& event) {
    // Seconds with six decimals, so 1.25 prints as 1.250000.
    const std::string time = FormatText("%.6f", event.time);
    const bool isChange = event.kind == EventKind::ValueChange;
    const bool isExpect = event.kind == EventKind::ExpectHeld || event.kind == EventKind::ExpectFailed;
    std::string before;
    // The before cell is filled only when the variable existed before the event. A first value
    // leaves it empty while after is set.
    if ((isChange || isExpect) && event.existed) before = FormatValue(event.before);
    const std::string after = isChange || isExpect ? FormatValue(event.after) : "";
    const std::string count = event.kind == EventKind::CountSettled ? std::to_string(event.count) : "";
    // A line of 0 marks an event with no scenario line and is written as an empty cell.
    const std::string line = event.line > 0 ? std::to_string(event.line) : "";
    // The source cell is filled only for value changes and settled counts; every other kind leaves
    // it empty.
    const std::string source = isChange || event.kind == EventKind::CountSettled
                                   ? SourceName(event.source)
                                   : "";
    return std::string(time) + "," + std::to_string(event.update) + "," + std::to_string(event.tick) +
           "," + KindName(event.kind) + "," + line + "," + source + "," + CsvCell(event.name) + "," +
           before + "," + after + "," + count + "," + CsvCell(event.detail) + "\n";
}

}  // namespace

// Only text holding a comma, quote, CR or LF is quoted, with each quote doubled: a"b becomes
// "a""b". Any other text, including empty text, is returned as it is.
std::string CsvCell(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string TimelineCsv(const Timeline& timeline) {
    // The header names the columns in the same order Row writes them.
    std::string csv = "time_s,update,tick,event,line,source,name,before,after,count,detail\n";
    for (const TimelineEvent& event : timeline.events) csv += Row(event);
    return csv;
}
