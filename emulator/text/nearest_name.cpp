// The nearest names (see nearest_name.h).
#include "emulator/text/nearest_name.h"

#include <algorithm>
#include <utility>

#include "emulator/text/edit_distance.h"

std::vector<std::string> NearestNames(std::string_view name,
                                      const std::vector<std::string_view>& candidates,
                                      std::size_t most) {
    const std::size_t limit = std::clamp<std::size_t>(name.size() / 3, 1, 4) + 1;
    std::vector<std::pair<std::size_t, std::size_t>> near;  // distance, index
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::size_t distance = EditDistance(name, candidates[i], limit);
        if (distance < limit) near.emplace_back(distance, i);
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < near.size() && names.size() < most; ++i)
        names.emplace_back(candidates[near[i].second]);
    return names;
}
