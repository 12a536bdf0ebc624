// The edit distance between two names (Levenshtein: letters inserted,
// removed or replaced), for the "did you mean" hints wherever a user's word
// is compared with the known ones: a script word, a gauge line that comes
// near the module's, a variable near a name the module publishes, a name of
// the lint's lists.
#pragma once

#include <cstddef>
#include <limits>
#include <string_view>

// Letters are compared without regard to ASCII case. Only the first
// `kEditDistanceLength` bytes of each are compared: no near miss is longer,
// and the cost stays bounded whatever the input.
constexpr std::size_t kEditDistanceLength = 120;

// Stops counting at `limit` (the result is then `limit`), so that a name
// checked against a long list stays cheap when only near ones matter.
std::size_t EditDistance(std::string_view a, std::string_view b,
                         std::size_t limit = std::numeric_limits<std::size_t>::max());
