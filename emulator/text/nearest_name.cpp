// Edit distance and nearest names (see nearest_name.h).
#include "emulator/text/nearest_name.h"

#include <algorithm>
#include <utility>

#include "emulator/text/text_encoding.h"

std::size_t EditDistanceIgnoringCase(std::string_view a, std::string_view b, std::size_t limit) {
    const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    // The distance is at least the length gap. For "abc" against "abcdefg" with limit 3, the gap
    // of 4 returns 3 without building the row.
    if (gap >= limit) return limit;
    // One row of the table, on the stack for the short names nearly all are.
    constexpr std::size_t kStackRow = 64;
    std::size_t stackRow[kStackRow + 1];
    std::vector<std::size_t> heapRow;
    if (b.size() > kStackRow) heapRow.resize(b.size() + 1);
    // A `b` longer than 64 bytes takes the row from the heap.
    std::size_t* const row = b.size() > kStackRow ? heapRow.data() : stackRow;
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // `diagonal` holds the previous row's value at j-1 before it is overwritten, giving the
        // substitution cost.
        std::size_t diagonal = row[0];
        row[0] = i;
        std::size_t rowBest = row[0];
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const bool same = LowerAsciiChar(a[i - 1]) == LowerAsciiChar(b[j - 1]);
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0u : 1u)});
            diagonal = above;
            rowBest = std::min(rowBest, row[j]);
        }
        // No later row's minimum is smaller than this one, so the final distance cannot fall below
        // the limit.
        if (rowBest >= limit) return limit;
    }
    return std::min(row[b.size()], limit);
}

std::vector<std::string> NearestNames(std::string_view name,
                                      const std::vector<std::string_view>& candidates,
                                      std::size_t most) {
    // The limit is exclusive. A 5-character name gets 1 + 1 = 2, so one edit is allowed. A name of
    // 12 or more characters gets 4 + 1 = 5, so at most four edits are allowed.
    const std::size_t limit = std::clamp<std::size_t>(name.size() / 3, 1, 4) + 1;
    std::vector<std::pair<std::size_t, std::size_t>> near;  // distance, index
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::size_t distance = EditDistanceIgnoringCase(name, candidates[i], limit);
        if (distance < limit) near.emplace_back(distance, i);
    }
    // The sort is stable, so candidates at equal distance keep their order in `candidates`.
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> names;
    // At most `most` names are returned, and `most` 0 gives an empty list.
    for (std::size_t i = 0; i < near.size() && names.size() < most; ++i)
        names.emplace_back(candidates[near[i].second]);
    return names;
}
