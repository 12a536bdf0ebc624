// Text values of a script run (see script_text.h).
#include "emulator/script/script_text.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "emulator/text/text_encoding.h"

// Bump allocation: the check compares against the room left, so `used_ + length` is never computed
// past the end. With 16384 bytes and 16000 used, 384 fits and 385 gives null. Space comes back
// only through Clear.
char* ScriptTextSpace::Reserve(std::size_t length) {
    if (length > bytes_.size() - used_) return nullptr;
    char* start = bytes_.data() + used_;
    used_ += length;
    return start;
}

const char* ScriptTextSpace::Keep(std::string_view text) {
    char* start = Reserve(text.size());
    // An empty text still gets a non-null pointer, because Reserve(0) succeeds even when the space
    // is full. Null therefore means only that the text did not fit. The copy is skipped for an
    // empty view, whose data may be null.
    if (start != nullptr && !text.empty()) std::memcpy(start, text.data(), text.size());
    return start;
}

double TextAsNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // from_chars takes a leading '-' but not '+', so the '+' is dropped here. For example, "
    // +3.5x" reads as 3.5.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    // Any failure to parse gives 0, whether there are no digits ("abc") or the value is out of
    // range. Trailing characters are ignored, since `end` is not checked.
    return error == std::errc() ? value : 0.0;
}

std::size_t NumberAsText(double value, std::array<char, kNumberTextSize>& buffer) {
    // snprintf returns the length it would have written, which can exceed the buffer. The result
    // is clamped to the bytes actually written before the terminator.
    const int length = std::snprintf(buffer.data(), buffer.size(), "%.15g", value);
    if (length < 0) return 0;
    return static_cast<std::size_t>(length) < buffer.size() ? static_cast<std::size_t>(length)
                                                            : buffer.size() - 1;
}

int CompareTexts(std::string_view a, std::string_view b, bool ignoreCase) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        // Letters are folded before the cast, and bytes are compared unsigned, so bytes from 0x80
        // up sort after all ASCII.
        const auto x = static_cast<unsigned char>(ignoreCase ? LowerAsciiChar(a[i]) : a[i]);
        const auto y = static_cast<unsigned char>(ignoreCase ? LowerAsciiChar(b[i]) : b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // Only reached when one text is a prefix of the other: "ab" against "abc" gives -1.
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

double FindInText(std::string_view text, std::string_view needle) {
    // An empty needle is found at 0.
    const std::size_t at = text.find(needle);
    return at == std::string_view::npos ? -1.0 : static_cast<double>(at);
}
