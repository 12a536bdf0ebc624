// printf-style formatting with snprintf's result checked: see text_format.h.
#include "emulator/text/text_format.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

std::string FormatText(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text;
    if (length > 0) {
        // One more byte for the NUL that vsnprintf always writes.
        text.resize(static_cast<std::size_t>(length) + 1);
        const int written = std::vsnprintf(&text[0], text.size(), format, again);
        text.resize(written == length ? static_cast<std::size_t>(length) : 0);
    }
    va_end(again);
    return text;
}

void FormatInto(char* text, std::size_t capacity, const char* format, ...) {
    if (capacity == 0) return;
    std::va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, capacity, format, arguments);
    va_end(arguments);
    if (length < 0) {
        text[0] = '\0';
        return;
    }
    if (static_cast<std::size_t>(length) < capacity) return;
    // Cut: the text holds the first capacity - 1 characters of the output.
    constexpr char kCutMark[] = "...";
    constexpr std::size_t kCutLength = sizeof kCutMark - 1;
    std::size_t end = capacity - 1;  // where the NUL stands
    const std::size_t formatLength = std::strlen(format);
    if (formatLength > 0 && format[formatLength - 1] == '\n' && end > 0) {
        --end;
        text[end] = '\n';
    }
    if (end >= kCutLength) std::memcpy(text + end - kCutLength, kCutMark, kCutLength);
}

std::string LabelledFinding(const char* kind, const std::string& message) {
    // The location ends at the first ": " that follows ":DIGITS"; a path may
    // hold colons of its own (a drive letter), so look for the digits.
    for (std::size_t colon = message.find(':'); colon != std::string::npos;
         colon = message.find(':', colon + 1)) {
        std::size_t end = colon + 1;
        while (end < message.size() && message[end] >= '0' && message[end] <= '9') ++end;
        if (end > colon + 1 && message.compare(end, 2, ": ") == 0) {
            return message.substr(0, end + 2) + kind + ": " + message.substr(end + 2);
        }
    }
    return std::string(kind) + ": " + message;
}
