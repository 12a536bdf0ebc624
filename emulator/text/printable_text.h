// Text made safe for the files the emulator writes: valid UTF-8 without
// control characters, whatever bytes a path, a name or a parameter text holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// `bytes` with each byte that is not part of a well-formed UTF-8 sequence
// (Utf8SequenceAt, the one strict check),
// and each control byte but the line feed, written as \xNN: what a console
// shows of a user's file, readable whatever the file holds.
std::string EscapedUtf8(std::string_view bytes);

// `bytes` as valid UTF-8: each byte that does not belong to a well-formed
// UTF-8 sequence becomes U+FFFD; control characters (U+0000 to U+001F,
// U+007F to U+009F) are dropped, line feeds too unless `keepLineFeeds`.
std::string PrintableUtf8(const std::string& bytes, bool keepLineFeeds = false);

// The characters of UTF-8 text as a console shows them, one column each:
// its bytes less the continuation bytes. Used to line up table columns
// whose cells hold titles such as "Overhead – Électrique".
std::size_t Utf8Columns(const std::string& text);
