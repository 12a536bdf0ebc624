// The nearest names to a misspelt one: an edit distance on ASCII letters
// compared without case, and the few candidates of a list that come
// nearest, for findings that say "did you mean ...".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Levenshtein distance between `a` and `b`, letters compared without case;
// stops counting at `limit` (the result is then `limit`), so that a long
// name against a long list stays cheap.
std::size_t EditDistanceIgnoringCase(std::string_view a, std::string_view b, std::size_t limit);

// Up to `most` names of `candidates` within a distance of about a third of
// `name`'s length (at least 1, at most 4), nearest first, ties in the
// candidates' order. Empty when none is near.
std::vector<std::string> NearestNames(std::string_view name,
                                      const std::vector<std::string_view>& candidates, std::size_t most);
