// Text made safe for the files the emulator writes: valid UTF-8 without
// control characters, whatever bytes a path, a name or a parameter text holds.
#pragma once

#include <string>

// `bytes` as valid UTF-8: each byte that does not belong to a well-formed
// UTF-8 sequence becomes U+FFFD; control characters (U+0000 to U+001F,
// U+007F to U+009F) are dropped, line feeds too unless `keepLineFeeds`.
std::string PrintableUtf8(const std::string& bytes, bool keepLineFeeds = false);
