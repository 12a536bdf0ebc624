// printf-style formatting for the emulator and its tools, with the length
// and the encoding errors of snprintf checked in one place.
#pragma once

#include <cstddef>
#include <string>

// The compiler checks the format against the arguments (MinGW's printf
// follows C99 here, as libstdc++ asks for it).
#if defined(__MINGW32__)
#define TQ_PRINTF_LIKE(format_index, first_argument) \
    __attribute__((format(gnu_printf, format_index, first_argument)))
#elif defined(__GNUC__)
#define TQ_PRINTF_LIKE(format_index, first_argument) \
    __attribute__((format(printf, format_index, first_argument)))
#else
#define TQ_PRINTF_LIKE(format_index, first_argument)
#endif

// The whole formatted text, however long; empty when the format cannot be
// applied (an encoding error).
std::string FormatText(const char* format, ...) TQ_PRINTF_LIKE(1, 2);

// Formats into `text` of `capacity` bytes without allocating (for crash
// reports). A text too long is cut to end in "..." (and in a newline when
// the format ends in one); an encoding error gives an empty text.
void FormatInto(char* text, std::size_t capacity, const char* format, ...) TQ_PRINTF_LIKE(3, 4);

// A finding as compilers print it: "FILE:LINE: kind: rest" when `message`
// starts with a location ("FILE:LINE: rest"), else "kind: message".
std::string LabelledFinding(const char* kind, const std::string& message);
