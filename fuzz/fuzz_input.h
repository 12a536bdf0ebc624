// Reads the fuzzer's input as a stream of small fields.
//
// Past the end of the input every field reads as zero, so inputs of any
// length decode to a sequence of events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct FuzzInput {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

bool HasMore(const FuzzInput& input);
std::uint8_t TakeByte(FuzzInput& input);
std::uint16_t TakeUint16(FuzzInput& input);
std::int32_t TakeInt32(FuzzInput& input);

// A variable value: selector byte below 0x80 picks one of the awkward values
// (NaN, infinities, signed zeros, fractions, the window-count limits, values
// at and beyond the integer ranges, denormals); 0x80 and above takes the
// next eight bytes as the value's bit pattern.
double TakeValue(FuzzInput& input);

// A host answer to a visibility query: selector byte below 0x80 picks one of
// the awkward answers (0, 1, -1, 16-bit and 32-bit limits); 0x80 and above
// takes the next four bytes as the answer.
std::int32_t TakeAnswer(FuzzInput& input);

// A length byte, then that many bytes (fewer at the end of the input).
std::string TakeText(FuzzInput& input);
