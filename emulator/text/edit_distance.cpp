// The edit distance (see edit_distance.h): one row of the table kept, on
// the stack, since both names are cut to kEditDistanceLength bytes.
#include "emulator/text/edit_distance.h"

#include <algorithm>
#include <array>

#include "emulator/text/text_encoding.h"

std::size_t EditDistance(std::string_view a, std::string_view b, std::size_t limit) {
    a = a.substr(0, kEditDistanceLength);
    b = b.substr(0, kEditDistanceLength);
    const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    if (gap >= limit) return limit;
    std::array<std::size_t, kEditDistanceLength + 1> row{};
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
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
        // Every later row is at least this row's best: the limit is reached.
        if (rowBest >= limit) return limit;
    }
    return std::min(row[b.size()], limit);
}
