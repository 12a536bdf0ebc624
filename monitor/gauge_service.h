// The service callback of the module's gauge, tessel_quorin.
#pragma once

#include <cstdint>

#include "host/gauge_header.h"

// The host sends this service code once per update cycle of a loaded gauge;
// the callback ignores every other code.
constexpr std::int32_t kGaugeServiceUpdate = 6;

// Gauge updates with an empty parameter text that are waited out before the
// count variable is consulted again.
constexpr std::int32_t kEmptyParameterUpdatesWaited = 5;

// Count used when neither the parameter text nor the count variable gives one.
constexpr std::int32_t kDefaultWindowCount = 20;

// On an update: stops the bootstrap timer for good, polls once the window
// count is settled, and otherwise tries to settle it from `gauge`'s parameter
// text, then the count variable, then the default. `gauge` is the host's
// header of the placed instance; null counts as a null parameter text.
void OnGaugeService(GaugeHeader* gauge, std::int32_t serviceId, std::uintptr_t extraData);
