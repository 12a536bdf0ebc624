// The timeline as CSV: a header line, then one row an event, for
// spreadsheets and scripts.
#pragma once

#include <string>

#include "emulator/run/timeline.h"

// Columns: time_s, update, tick, event, line, source, name, before, after,
// count, detail. Cells that do not apply to an event are empty.
std::string TimelineCsv(const Timeline& timeline);

// A cell as printable UTF-8 (see printable_text.h: control characters,
// line breaks included, are dropped), quoted when it holds a comma or a quote.
std::string CsvCell(const std::string& text);
