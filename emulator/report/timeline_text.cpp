// Formats timeline events and the summary as readable console lines.
#include "emulator/report/timeline_text.h"

#include <cmath>

#include "emulator/text/text_format.h"

namespace {

// Names what made the call, for the note in brackets: scenario and service lines carry their
// script line number and ticks their tick count. The empty return after the switch covers a source
// value outside the listed cases.
std::string SourceOf(const TimelineEvent& event) {
    switch (event.source) {
    case CallSource::Scenario: return "line " + std::to_string(event.line);
    case CallSource::Start: return "ModuleInit";
    case CallSource::Tick: return "timer tick " + std::to_string(event.tick);
    case CallSource::Update: return "update";
    case CallSource::Stop: return "ModuleDeinit";
    case CallSource::Service: return "service line " + std::to_string(event.line);
    }
    return "";
}

// Pads on the right to at least `width` bytes and never cuts, so a 30-byte change stays 30 bytes
// and only pushes its note further right. The size counts bytes, so a name with multi-byte UTF-8
// characters lines up a little short.
std::string Pad(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// A failed expect tells a missing variable apart from one that exists, and shows the value in
// `before` as the one it held.
std::string ExpectOutcome(const TimelineEvent& event) {
    if (event.kind == EventKind::ExpectHeld) return "held";
    if (!event.existed) return "failed: the variable does not exist";
    return "failed: it is " + FormatValue(event.before);
}

std::string Describe(const TimelineEvent& event) {
    switch (event.kind) {
    case EventKind::ModuleStart: return "ModuleInit returned: the module runs";
    case EventKind::Action: return "line " + std::to_string(event.line) + ": " + event.detail;
    case EventKind::ValueChange: {
        // A variable that already existed shows its old and new value, as "speed 1 -> 2". A new
        // one shows only "speed = 2", and its note gets "new, " in front of the source.
        const std::string change = event.existed ? event.name + " " + FormatValue(event.before) +
                                                       " -> " + FormatValue(event.after)
                                                 : event.name + " = " + FormatValue(event.after);
        // The change is padded to 28 so the bracketed notes of short changes start in one column.
        return Pad(change, 28) + " (" + (event.existed ? "" : "new, ") + SourceOf(event) + ")";
    }
    case EventKind::CountSettled:
        return "window count settled (inferred from the host calls): " +
               Plural(event.count, "window", "windows") + ", from " + event.detail;
    case EventKind::UpdatesTakeOver:
        return "gauge updates take over from the bootstrap timer after " +
               Plural(event.count, "tick", "ticks");
    case EventKind::ExpectHeld:
    case EventKind::ExpectFailed:
        return "line " + std::to_string(event.line) + ": " + event.detail + "  " + ExpectOutcome(event);
    case EventKind::ModuleStop: return "ModuleDeinit returned: the module stopped";
    case EventKind::Reload:
        return "line " + std::to_string(event.line) +
               ": reload: ModuleDeinit returned, ModuleInit follows (variables kept)";
    case EventKind::HostCall: return "  host: " + event.detail + " (" + SourceOf(event) + ")";
    case EventKind::ElementShown:
    case EventKind::ElementHidden:
        return event.detail + ": " + (event.kind == EventKind::ElementShown ? "shown" : "hidden");
    case EventKind::ScriptWrite:
        return Pad(event.name + " = " + FormatValue(event.after), 28) + " (written by a gauge script)";
    case EventKind::ScriptReport: return event.detail;
    case EventKind::Fault: return "the run ended here: " + event.detail;
    }
    return "";
}

}  // namespace

// The heads match the widths in FormatEvent: "     time" fills the 9-wide time column and "
// update" the two spaces plus the 6-wide update column.
std::string TimelineHeading() { return "     time  update  event"; }

std::string FormatEvent(const TimelineEvent& event) {
    // Set-up events have no run time, so they print "set-up" and leave the update column blank.
    // Every other event prints its time and update number right-aligned in 9 and 6 columns, with
    // two spaces after each.
    const std::string columns = event.beforeStart
                                    ? FormatText("%9s  %6s  ", "set-up", "")
                                    : FormatText("%9s  %6lld  ", FormatSeconds(event.time).c_str(),
                                                 static_cast<long long>(event.update));
    return columns + Describe(event);
}

// Held expects format too, because ExpectOutcome then gives "held".
std::string FormatFailure(const std::string& scenarioName, const TimelineEvent& event) {
    return scenarioName + ":" + std::to_string(event.line) + ": " + event.detail + " " +
           ExpectOutcome(event) + " (at " + FormatSeconds(event.time) + ", update " +
           std::to_string(event.update) + ")";
}

std::string FormatSummary(const Timeline& timeline) {
    std::string summary = "summary: ";
    // The count source is quoted only for a positive count. Zero or less reads as no count settled
    // at all.
    if (timeline.windowCount > 0) {
        summary += Plural(timeline.windowCount, "window", "windows") + " watched, count from " +
                   timeline.countSource;
    } else {
        summary += "no window count settled, no window watched";
    }
    summary += "; " + Plural(timeline.updates, "update", "updates") + " and " +
               Plural(timeline.ticks, "timer tick", "timer ticks") + " in " +
               FormatSeconds(timeline.duration);
    if (timeline.updatesDropped > 0) {
        // Said only when updates came late: the rate the module really got.
        const double delivered = timeline.updatesRunningSeconds > 0.0
                                     ? static_cast<double>(timeline.updates) /
                                           timeline.updatesRunningSeconds
                                     : 0.0;
        // The rate is rounded to one decimal by scaling: 29.74 a second becomes round(297.4) / 10
        // = 29.7. With no running seconds it prints 0 rather than dividing by zero.
        summary += "; " + Plural(timeline.updatesDropped, "update", "updates") +
                   " dropped for lateness, " + FormatValue(std::round(delivered * 10.0) / 10.0) +
                   " a second delivered";
    }
    // Ticks after the take-over are mentioned only when there were any.
    if (timeline.ticksAfterTakeOver > 0) {
        summary += "; " + Plural(timeline.ticksAfterTakeOver, "tick", "ticks") +
                   " after the updates took over";
    }
    // The expect totals are always given, even when both are 0.
    summary += "; expects: " + std::to_string(timeline.expectsHeld) + " held, " +
               std::to_string(timeline.expectsFailed) + " failed";
    return summary;
}
