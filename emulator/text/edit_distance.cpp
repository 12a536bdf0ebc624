// Levenshtein distance, one row at a time.
#include "emulator/text/edit_distance.h"

#include <algorithm>
#include <vector>

#include "emulator/text/text_encoding.h"

std::size_t EditDistance(const std::string& a, const std::string& b) {
    const std::string x = LowerAscii(a.substr(0, 120));
    const std::string y = LowerAscii(b.substr(0, 120));
    std::vector<std::size_t> row(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= y.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0u : 1u)});
            diagonal = above;
        }
    }
    return row[y.size()];
}
