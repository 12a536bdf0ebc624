// Names looked up in folders whatever their case, as Windows finds them,
// each folder listed once. A panel names hundreds of gauges in a few
// folders, and a gauge dozens of images in its own: listing the folder
// again for every name made reading a large panel grow with the square of
// its size.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class FolderListings {
public:
    // The entry of `folder` named `name` in any ASCII case: its path, with
    // the name as it is on disk where only the case differs (as written on
    // Windows, whose file system keeps its own case); "" when there is none
    // or the folder cannot be listed. `folder` itself is taken as written.
    std::string Entry(const std::string& folder, std::string_view name);

    // Whether `folder` holds an entry named `name` in any case.
    bool Holds(const std::string& folder, std::string_view name) { return !Entry(folder, name).empty(); }

    // The file `relative` ('/'-separated) under `folder`, each of its names
    // matched in any case: its path, or "" when there is none (or it is a
    // folder).
    std::string FindFile(const std::string& folder, const std::string& relative);

private:
    // A folder's entries, lower-cased and sorted, each with its name on disk.
    using Listing = std::vector<std::pair<std::string, std::string>>;
    const Listing& ListingOf(const std::string& folder);

    std::unordered_map<std::string, Listing> listings_;
};
