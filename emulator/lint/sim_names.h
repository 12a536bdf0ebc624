// The simulator's names that scripts use, as the lint knows them: aircraft
// variables (A:) with whether each takes an index and may be written, key
// events (K:) and unit names. The tables (sim_names_table.cpp) are written
// by tools/make-sim-names.py from the FSX/ESP-era reference lists; Prepar3D
// added more, so a name missing from them is never more than a warning.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct AircraftVariableName {
    const char* name;
    bool indexed;   // takes :N (an engine, a tank, a radio)
    bool settable;  // a script may write it
};

extern const AircraftVariableName kAircraftVariables[];
extern const std::size_t kAircraftVariableCount;
extern const char* const kKeyEvents[];
extern const std::size_t kKeyEventCount;
extern const char* const kUnitNames[];
extern const std::size_t kUnitNameCount;

// How an A: name reads against the list.
struct AircraftVariableMatch {
    const AircraftVariableName* entry = nullptr;  // null: not in the list
    bool hasIndex = false;                        // written with :N
    // The name carries its index in an older spelling the simulator still
    // takes ("COM1 ACTIVE FREQUENCY", "GENERAL ENG1 RPM"): no index needed.
    bool olderSpelling = false;
};

// `written` as the script writes it after A: ("GENERAL ENG RPM:1").
AircraftVariableMatch MatchAircraftVariable(std::string_view written);
bool IsKeyEvent(std::string_view name);
// Case and runs of blanks aside.
bool IsKnownUnit(std::string_view unit);

// The nearest names of each list to a name not in it, nearest first.
std::vector<std::string> NearestAircraftVariables(std::string_view name);
std::vector<std::string> NearestKeyEvents(std::string_view name);
std::vector<std::string> NearestUnits(std::string_view unit);
