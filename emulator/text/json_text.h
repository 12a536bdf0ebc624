// JSON strings: the one escaper of text written as JSON (RFC 8259), for
// output that editors and CI read.
#pragma once

#include <string>
#include <string_view>

// `text` (UTF-8) as a JSON string with its quotes: `"` and `\` escaped,
// control characters as \n, \r, \t or \u00XX, and bytes that are not
// well-formed UTF-8 as U+FFFD, so that the output is always valid JSON.
std::string JsonString(std::string_view text);
