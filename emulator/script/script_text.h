// Text values of a script run. A run's texts live in one fixed space of the
// machine, emptied when a run starts: nothing is allocated while a script
// runs, texts cost nothing to scripts that make none, and a run that makes
// more text than the space holds (an endless `scat` loop) stops with a fault
// instead of growing. Texts made by one run never outlive the next.
//
// Where a number meets a text or a text a number, the simulator's rule is
// not documented; the conversions here (a text's leading number, else 0; a
// number written as "%.15g" would write it) are assumed, and the script's
// analysis marks what depends on them.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

constexpr std::size_t kScriptTextSpace = std::size_t{16} * 1024;

class ScriptTextSpace {
public:
    void Clear() { used_ = 0; }
    // Room for `length` bytes that the caller fills; null when none is left.
    char* Reserve(std::size_t length);
    // `text` copied in; null when it does not fit.
    const char* Keep(std::string_view text);

private:
    std::array<char, kScriptTextSpace> bytes_{};
    std::size_t used_ = 0;
};

// The number a text reads as: its leading number (blanks before it
// skipped), else 0.
double TextAsNumber(std::string_view text);

// A number as a text, into `buffer`; the text's length.
constexpr std::size_t kNumberTextSize = 32;
std::size_t NumberAsText(double value, std::array<char, kNumberTextSize>& buffer);

// -1, 0 or 1 as `a` sorts before, with or after `b` byte by byte (ASCII
// letters folded when `ignoreCase`).
int CompareTexts(std::string_view a, std::string_view b, bool ignoreCase);

// Where `needle` first stands in `text`, from 0; -1 when nowhere.
double FindInText(std::string_view text, std::string_view needle);
