// The module's naming rule comes from monitor/state; this file only reads
// names back against it.
#include "emulator/text/module_variable_names.h"

#include <cstring>

#include "emulator/text/text_encoding.h"
#include "monitor/state.h"

namespace {

WindowVariableNames NamesOf(int index) {
    WindowVariableNames names;
    std::memset(&names, 0, sizeof names);
    ComposeWindowVariableNames(index, names);
    return names;
}

}  // namespace

std::string WindowIdName(int index) { return NamesOf(index).idName; }

std::string StatusName(int index) { return NamesOf(index).statusName; }

ModuleVariableName ReadModuleVariableName(const std::string& name) {
    ModuleVariableName reading;
    if (EqualsIgnoringCase(name, kWindowCountVariableName)) {
        reading.family = ModuleVariableFamily::Count;
        reading.published = true;
        reading.publishedName = kWindowCountVariableName;
        return reading;
    }
    const std::string lowered = LowerAscii(name);
    std::string suffix;
    if (lowered.rfind(kIdNamePrefix, 0) == 0) {
        reading.family = ModuleVariableFamily::WindowId;
        suffix = lowered.substr(std::strlen(kIdNamePrefix));
    } else if (lowered.rfind(kStatusNamePrefix, 0) == 0) {
        reading.family = ModuleVariableFamily::Status;
        suffix = lowered.substr(std::strlen(kStatusNamePrefix));
    } else {
        return reading;
    }
    if (suffix.empty() || !IsAsciiDigit(suffix[0])) {
        reading.family = ModuleVariableFamily::None;
        return reading;
    }
    std::size_t digits = 0;
    long value = 0;
    while (digits < suffix.size() && IsAsciiDigit(suffix[digits])) {
        if (value < kMaxWindowCount) value = value * 10 + (suffix[digits] - '0');
        ++digits;
    }
    if (digits != suffix.size()) {
        // "tessel_quorin_00_shown": a panel's own variable, not the module's.
        reading.family = ModuleVariableFamily::None;
        return reading;
    }
    if (value >= kMaxWindowCount) return reading;
    reading.index = static_cast<int>(value);
    reading.publishedName = reading.family == ModuleVariableFamily::WindowId
                                ? WindowIdName(reading.index)
                                : StatusName(reading.index);
    reading.published = EqualsIgnoringCase(name, reading.publishedName);
    return reading;
}

int PublishedWindowOf(const std::string& name, ModuleVariableFamily family) {
    const ModuleVariableName reading = ReadModuleVariableName(name);
    return reading.family == family && reading.published ? reading.index : -1;
}
