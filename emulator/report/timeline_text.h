// The timeline as the console prints it: one line an event, time and update
// number in front, and a summary at the end.
#pragma once

#include <string>

#include "emulator/run/timeline.h"
#include "emulator/text/value_text.h"

// The column heads above the event lines.
std::string TimelineHeading();

// One event as a line, without the line break.
std::string FormatEvent(const TimelineEvent& event);

// "<scenario>:<line>: expect NAME = V failed: it is X (at T, update U)".
std::string FormatFailure(const std::string& scenarioName, const TimelineEvent& event);

// The closing summary: windows watched, updates and ticks, expects.
std::string FormatSummary(const Timeline& timeline);
