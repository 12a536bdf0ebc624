// The nearest names to a misspelt one: the few candidates of a list that
// come nearest by edit distance (edit_distance.h), for findings that say
// "did you mean ...".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Up to `most` names of `candidates` within a distance of about a third of
// `name`'s length (at least 1, at most 4), nearest first, ties in the
// candidates' order. Empty when none is near.
std::vector<std::string> NearestNames(std::string_view name,
                                      const std::vector<std::string_view>& candidates, std::size_t most);
