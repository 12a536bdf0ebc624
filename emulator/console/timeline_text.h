// The timeline as the console prints it: one line an event, time and update
// number in front, and a summary at the end.
#pragma once

#include <string>

#include "emulator/console/timeline.h"

// The column heads above the event lines.
std::string TimelineHeading();

// One event as a line, without the line break.
std::string FormatEvent(const TimelineEvent& event);

// "<scenario>:<line>: expect ... failed: ..." for a failed expect.
std::string FormatFailure(const std::string& scenarioName, const TimelineEvent& event);

// The closing summary: windows watched, updates and ticks, expects.
std::string FormatSummary(const Timeline& timeline);

// A variable's value as the timeline shows it: 1, 0.5, -3, nan.
std::string FormatValue(double value);

// Seconds with three decimals: "1.250s".
std::string FormatSeconds(double seconds);
