// Reads the module's count settling out of the host's call log; see
// count_settlement.h for the reasoning.
#include "emulator/run/count_settlement.h"

#include "emulator/text/value_text.h"
#include "emulator/text/text_encoding.h"
#include "monitor/state.h"

namespace {

// Counts log entries that start with "LookupVariable(" followed by the id name prefix. Each such
// look-up stands for one window, so 12 of them give a count of 12.
int CountTableLookups(const std::vector<std::string>& hostLog) {
    const std::string lookup = std::string("LookupVariable(") + kIdNamePrefix;
    int lookups = 0;
    for (const std::string& entry : hostLog) {
        if (StartsWith(entry, lookup)) ++lookups;
    }
    return lookups;
}

// Only an exact entry "RegisterVariable(<name>)" counts; arguments or spacing that differ do not
// match.
bool RegisteredCountVariable(const std::vector<std::string>& hostLog) {
    const std::string registration = std::string("RegisterVariable(") + kWindowCountVariableName + ")";
    for (const std::string& entry : hostLog) {
        if (entry == registration) return true;
    }
    return false;
}

std::string SourceOfUpdate(const ObservedCall& settling) {
    if (RegisteredCountVariable(settling.hostLog)) {
        const std::string variable = std::string(kWindowCountVariableName) + " = " +
                                     FormatValue(settling.countVariable);
        // A positive value is reported as read after five updates. Zero or less is reported as the
        // default of 20.
        if (settling.countVariable > 0.0) {
            return variable + ", read after five updates with an empty parameter text";
        }
        return "the default of 20 (empty parameter text, " + variable + ")";
    }
    if (settling.hasParameterText) return "the parameter text \"" + settling.parameterText + "\"";
    return "an unknown source";
}

}  // namespace

CountSettlement FindCountSettlement(const ObservedCall& call, const ObservedCall* previousUpdate) {
    CountSettlement settlement;
    const int count = CountTableLookups(call.hostLog);
    // A call with no look-ups did not build the tables, so the result stays not found, with zero
    // fields and an empty source.
    if (count == 0) return settlement;
    settlement.found = true;
    settlement.count = count;

    // An update builds from what the update before it settled; anything else
    // settles and builds in one call.
    const bool settledBefore = call.source == CallSource::Update && previousUpdate != nullptr;
    const ObservedCall& settling = settledBefore ? *previousUpdate : call;
    settlement.time = settling.time;
    settlement.update = settling.update;
    settlement.tick = settling.tick;
    // A tick settles in the same call, so the count variable is the one read right after that
    // call.
    if (call.source == CallSource::Tick) {
        settlement.source = std::string(kWindowCountVariableName) + " = " +
                            FormatValue(call.countVariable) + ", read by the bootstrap timer";
    } else if (settledBefore) {
        settlement.source = SourceOfUpdate(settling);
    } else {
        settlement.source = "an unknown source";
    }
    return settlement;
}
