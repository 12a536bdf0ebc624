// The window identifier the module folds a window_id_NN value to, as the
// timeline notes it.
#include "emulator/run/timeline.h"

#include "monitor/conversions.h"

std::uint16_t FoldedWindowIdentifier(double value) { return WindowIdentifierFromValue(value); }
