// Decoding of the fuzzer's input fields: bytes, integers, awkward values.
#include "fuzz/fuzz_input.h"

#include <cstring>
#include <iterator>
#include <limits>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

constexpr double kLargest = std::numeric_limits<double>::max();

// Picked by a selector byte below 0x80: NaNs of both signs and a signaling one, infinities, signed
// zeros, values around the 16-bit, 32-bit and 64-bit integer limits, and the extremes of double.
constexpr double kAwkwardValues[] = {
    kNaN,
    -kNaN,
    kInfinity,
    -kInfinity,
    0.0,
    -0.0,
    0.5,
    -0.5,
    1.0,
    2.9,
    3.0,
    7.0,
    20.0,
    999.0,
    999.999,
    1000.0,
    1001.0,
    1.0e9,
    -1.0,
    -3.0,
    2147483647.0,
    2147483648.0,
    -2147483649.0,
    65535.0,
    65536.0,
    70000.0,
    9223372036854775807.0,
    -9223372036854775808.0,
    kLargest,
    -kLargest,
    1.0e300,
    4.9e-324,
    std::numeric_limits<double>::signaling_NaN(),
};

// Visibility answers picked the same way, several of them with low 16 bits unlike the whole value,
// such as 65536, whose low bits are 0.
constexpr std::int32_t kAwkwardAnswers[] = {
    0,
    1,
    2,
    -1,
    65535,
    65536,
    65537,
    -65536,
    std::numeric_limits<std::int32_t>::max(),
    std::numeric_limits<std::int32_t>::min(),
    0x10001,
    0x7FFF0000,
};

}  // namespace

bool HasMore(const FuzzInput& input) { return input.position < input.size; }

// Past the end it gives 0 without moving, so a short input reads as trailing zeros.
std::uint8_t TakeByte(FuzzInput& input) { return HasMore(input) ? input.data[input.position++] : 0; }

std::uint16_t TakeUint16(FuzzInput& input) {
    const auto low = TakeByte(input);
    const auto high = TakeByte(input);
    // Little-endian: bytes 0x34 then 0x12 give 0x1234.
    return static_cast<std::uint16_t>(low | high << 8);
}

std::int32_t TakeInt32(FuzzInput& input) {
    std::uint32_t bits = 0;
    for (int shift = 0; shift < 32; shift += 8)
        bits |= static_cast<std::uint32_t>(TakeByte(input)) << shift;
    std::int32_t value = 0;
    // Copying the bits gives the two's-complement reading: 0xFFFFFFFF becomes -1.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double TakeValue(FuzzInput& input) {
    const std::uint8_t selector = TakeByte(input);
    // Half the selectors pick from the 33 awkward values, e.g. 40 gives 40 % 33 = 7, which is
    // -0.5; the other half read the next eight bytes, little-endian, as raw bits.
    if (selector < 0x80) return kAwkwardValues[selector % std::size(kAwkwardValues)];
    std::uint64_t bits = 0;
    for (int shift = 0; shift < 64; shift += 8)
        bits |= static_cast<std::uint64_t>(TakeByte(input)) << shift;
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::int32_t TakeAnswer(FuzzInput& input) {
    const std::uint8_t selector = TakeByte(input);
    if (selector < 0x80) return kAwkwardAnswers[selector % std::size(kAwkwardAnswers)];
    return TakeInt32(input);
}

std::string TakeText(FuzzInput& input) {
    // At most 255 bytes, fewer if the input ends first; zero bytes are kept.
    const std::size_t length = TakeByte(input);
    std::string text;
    for (std::size_t i = 0; i < length && HasMore(input); ++i)
        text.push_back(static_cast<char>(TakeByte(input)));
    return text;
}
