// The values the module publishes, tessel_quorin_NN, followed from one look
// at the host to the next.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

struct PublishedChange {
    int window;        // NN
    std::string name;  // tessel_quorin_NN
    bool existed;      // false when the variable appeared since the last look
    double before;
    double after;
};

// Whether two variable values are the same: equal, or both NaN.
bool SameValue(double a, double b);

// Compares the host's tessel_quorin_NN variables with `known` (window ->
// value), brings `known` up to date and gives what changed, by window. Two
// NaNs count as the same value.
std::vector<PublishedChange> TakePublishedChanges(
    std::map<int, double>& known, const std::vector<std::pair<std::string, double>>& variables);
