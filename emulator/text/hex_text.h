// Hexadecimal numbers as the emulator's messages write them.
#pragma once

#include <cstdint>
#include <string>

// "0x1F"; with `minDigits` 2, "0x0F".
std::string Hex(std::uint32_t value, int minDigits = 1);
