// Telling, from outside, when and how the module settled its window count.
//
// The emulator sees the module only through the host's services. The first
// call in which the module looks up the window_id_NN names is the one that
// builds its per-window tables; the number of those look-ups is the count.
// A bootstrap tick settles the count and builds in the same call; a gauge
// update builds from the count that the update before it settled, from the
// parameter text or, when that update registered TesselQuorinWindowCount
// again, from that variable or the default of 20.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "emulator/run/timeline.h"

// One call into the module as the host saw it.
struct ObservedCall {
    CallSource source = CallSource::Tick;
    double time = 0.0;
    std::int64_t update = 0;           // updates sent, this one included
    std::int64_t tick = 0;             // ticks delivered, this one included
    std::vector<std::string> hostLog;  // the services the module called, in order
    bool hasParameterText = false;     // the gauge's parameter text during the call
    std::string parameterText;
    double countVariable = 0.0;  // TesselQuorinWindowCount after the call
};

struct CountSettlement {
    bool found = false;
    int count = 0;
    double time = 0.0;  // when the count was settled
    std::int64_t update = 0;
    std::int64_t tick = 0;
    std::string source;  // where the count came from, in words
};

// Whether `call` built the tables and, if so, when the count was settled and
// from what. `previousUpdate` is the gauge update before `call`, or null.
CountSettlement FindCountSettlement(const ObservedCall& call, const ObservedCall* previousUpdate);
