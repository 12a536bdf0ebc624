// The edit distance between two names, for the near misses the tools name:
// a gauge line that comes near the module's, a variable that comes near a
// name the module publishes.
#pragma once

#include <cstddef>
#include <string>

// Levenshtein distance on lower-cased text (a letter added, dropped or
// changed counts one); long inputs are cut at 120 characters, as no near
// miss is long.
std::size_t EditDistance(const std::string& a, const std::string& b);
