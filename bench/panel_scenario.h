// The panel every benchmark runs against: N windows whose identifier
// variables name distinct panel windows, a third of them shown, and whose
// status variables already exist, as they do once the module has run a while.
#pragma once

#include <cstdint>

// Empties the fast host and sets up the panel of `count` windows (1 to 1000).
void PreparePanel(std::int32_t count);

// Sets every window's status variable to a value that no poll writes, so that
// StatusesPublished can tell whether a poll ran since.
void ClearStatuses(std::int32_t count);

// Whether every window's status variable holds its panel window's visibility.
bool StatusesPublished(std::int32_t count);
