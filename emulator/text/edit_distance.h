// The edit distance between two names (Levenshtein: letters inserted,
// removed or replaced), for "did you mean" hints wherever a user's word is
// compared with the known ones.
#pragma once

#include <cstddef>
#include <string_view>

// Letters are compared without regard to ASCII case. Only the first
// `kEditDistanceLength` bytes of each are compared: no near miss is longer,
// and the cost stays bounded whatever the input.
constexpr std::size_t kEditDistanceLength = 120;
std::size_t EditDistance(std::string_view a, std::string_view b);
