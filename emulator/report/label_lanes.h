// Lanes of labels in the timeline picture: each label takes the first lane
// where its span is free, so that no label lies on another.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

class LabelLanes {
public:
    // `maxLanes` lanes; two labels in a lane keep `gap` pixels apart.
    LabelLanes(std::size_t maxLanes, double gap) : lanes_(maxLanes), gap_(gap) {}

    // Takes [left, right) in `lane`, whether or not it was free (for what
    // is drawn there besides labels).
    void Take(std::size_t lane, double left, double right);

    // Takes the first of `spans` that is free in `lane` and says which;
    // false when none is (or there is no such lane).
    bool Place(std::size_t lane, const std::vector<std::pair<double, double>>& spans, std::size_t& span);

    std::size_t Lanes() const { return lanes_.size(); }

private:
    bool Free(std::size_t lane, double left, double right) const;

    std::vector<std::vector<std::pair<double, double>>> lanes_;
    double gap_;
};
