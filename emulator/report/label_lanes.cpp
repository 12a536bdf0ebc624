// Places labels in the first free lane.
#include "emulator/report/label_lanes.h"

// A lane at or past Lanes() is ignored, so callers may take spans in every lane without checking
// the count first.
void LabelLanes::Take(std::size_t lane, double left, double right) {
    if (lane < lanes_.size()) lanes_[lane].emplace_back(left, right);
}

bool LabelLanes::Free(std::size_t lane, double left, double right) const {
    for (const auto& taken : lanes_[lane]) {
        // Two spans clash unless gap_ separates them. With a gap of 4 and [10, 20) taken, [23, 30)
        // clashes because 23 < 24, while [24, 30) is free.
        if (left < taken.second + gap_ && taken.first < right + gap_) return false;
    }
    return true;
}

bool LabelLanes::Place(std::size_t lane, const std::vector<std::pair<double, double>>& spans,
                       std::size_t& span) {
    if (lane >= lanes_.size()) return false;
    // Spans are tried in the caller's order, so the earliest free one wins. When none fits, span
    // is left at spans.size().
    for (span = 0; span < spans.size(); ++span) {
        if (!Free(lane, spans[span].first, spans[span].second)) continue;
        Take(lane, spans[span].first, spans[span].second);
        return true;
    }
    return false;
}
