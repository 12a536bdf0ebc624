// The module's naming rule comes from monitor/state; this file only reads
// names back against it.
#include "emulator/text/module_variable_names.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "emulator/text/edit_distance.h"
#include "emulator/text/text_encoding.h"
#include "monitor/state.h"

namespace {

WindowVariableNames NamesOf(int index) {
    WindowVariableNames names;
    // The struct is zeroed first, so any byte the composer leaves unwritten reads as zero when
    // copied out by WindowIdName and StatusName.
    std::memset(&names, 0, sizeof names);
    ComposeWindowVariableNames(index, names);
    return names;
}

}  // namespace

std::string WindowIdName(int index) { return NamesOf(index).idName; }

std::string StatusName(int index) { return NamesOf(index).statusName; }

ModuleVariableName ReadModuleVariableName(const std::string& name) {
    ModuleVariableName reading;
    // The count variable is a whole-name match, tested before any prefix.
    if (EqualsIgnoringCase(name, kWindowCountVariableName)) {
        reading.family = ModuleVariableFamily::Count;
        reading.published = true;
        reading.publishedName = kWindowCountVariableName;
        return reading;
    }
    // The prefixes are lower-case; the name is compared without a copy, as
    // most names read are none of the module's.
    const auto startsWith = [&name](const char* prefix) {
        const std::size_t length = std::strlen(prefix);
        // Only the first `length` characters of `name` are compared, case aside.
        return name.size() >= length &&
               EqualsIgnoringCase(std::string_view(name).substr(0, length), prefix);
    };
    std::string_view suffix;
    if (startsWith(kIdNamePrefix)) {
        reading.family = ModuleVariableFamily::WindowId;
        suffix = std::string_view(name).substr(std::strlen(kIdNamePrefix));
    } else if (startsWith(kStatusNamePrefix)) {
        reading.family = ModuleVariableFamily::Status;
        suffix = std::string_view(name).substr(std::strlen(kStatusNamePrefix));
    } else {
        return reading;
    }
    // A prefix with nothing after it, or with a non-digit after it, is not the module's:
    // "window_id_count" gives None.
    if (suffix.empty() || !IsAsciiDigit(suffix[0])) {
        reading.family = ModuleVariableFamily::None;
        return reading;
    }
    std::size_t digits = 0;
    long value = 0;
    while (digits < suffix.size() && IsAsciiDigit(suffix[digits])) {
        // Once the value reaches kMaxWindowCount, further digits are counted but not added. The
        // value then stays at or above the limit without overflowing, and the next check rejects
        // it.
        if (value < kMaxWindowCount) value = value * 10 + (suffix[digits] - '0');
        ++digits;
    }
    if (digits != suffix.size()) {
        // "tessel_quorin_00_shown": a panel's own variable, not the module's.
        reading.family = ModuleVariableFamily::None;
        return reading;
    }
    // This keeps the family but leaves index at -1, published false and publishedName empty.
    if (value >= kMaxWindowCount) return reading;
    reading.index = static_cast<int>(value);
    reading.publishedName = reading.family == ModuleVariableFamily::WindowId
                                ? WindowIdName(reading.index)
                                : StatusName(reading.index);
    // The index alone does not make a name published. "tessel_quorin_7" reads index 7, but matches
    // only if it spells exactly the composed name, case aside.
    reading.published = EqualsIgnoringCase(name, reading.publishedName);
    return reading;
}

int PublishedWindowOf(const std::string& name, ModuleVariableFamily family) {
    const ModuleVariableName reading = ReadModuleVariableName(name);
    // Returns -1 for another family, for an unpublished spelling, or for the Count variable.
    return reading.family == family && reading.published ? reading.index : -1;
}

std::string MeantModuleVariableName(const std::string& name) {
    const ModuleVariableName reading = ReadModuleVariableName(name);
    if (reading.published) return "";
    // The family is recognised but the spelling differs, so the rule's name for that index is the
    // one meant.
    if (reading.family != ModuleVariableFamily::None) return reading.publishedName;
    // A near miss of a prefix, followed by the window's number.
    std::size_t digitsAt = name.size();
    while (digitsAt > 0 && IsAsciiDigit(name[digitsAt - 1])) --digitsAt;
    const std::size_t digits = name.size() - digitsAt;
    // A near miss needs one to three trailing digits and at least six characters before them. A
    // name ending in "1234" or "7" alone gives "".
    if (digits == 0 || digits > 3 || digitsAt < 6) return "";
    // With at most three digits, stoi sees nothing above 999. The index is not checked against
    // kMaxWindowCount.
    const int index = std::stoi(name.substr(digitsAt));
    const std::string_view prefix = std::string_view(name).substr(0, digitsAt);
    constexpr std::size_t kMostEdits = 2;
    for (const auto& [family, published] :
         {std::make_pair(ModuleVariableFamily::WindowId, kIdNamePrefix),
          std::make_pair(ModuleVariableFamily::Status, kStatusNamePrefix)}) {
        // The separator before the number left out counts as one edit. The
        // count stops past the most edits allowed: most names end there.
        if (EditDistance(prefix, published, kMostEdits + 1) <= kMostEdits)
            return family == ModuleVariableFamily::WindowId ? WindowIdName(index) : StatusName(index);
    }
    // Neither prefix is within two edits.
    return "";
}

bool NamesModuleVariable(const std::string& name) {
    // Published names, recognised misspellings and the count variable all count, as well as near
    // misses.
    return ReadModuleVariableName(name).family != ModuleVariableFamily::None ||
           !MeantModuleVariableName(name).empty();
}
