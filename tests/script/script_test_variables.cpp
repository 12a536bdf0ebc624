// Test variables for the evaluator (see script_test_variables.h).
#include "script_test_variables.h"

#include <cstdio>

#include "emulator/text/text_encoding.h"

// Keys are upper-cased with UpperAscii and include the kind letter, so L:seven, L:Seven and
// l:seven share one key and one slot.
std::string ScriptTestVariables::Key(const std::string& reference) { return UpperAscii(reference); }

bool ScriptTestVariables::Bind(const ScriptToken& reference, ScriptSlot& slot, std::string& refusal) {
    // Any kind other than L or A is refused before `bindings` is counted, and the message becomes
    // the tail of the compiler's report, as in RefusedKind.
    if (reference.variableKind != "L" && reference.variableKind != "A") {
        refusal = "no " + reference.variableKind + ": variables here";
        return false;
    }
    // Counts calls, not new slots: binding the same name twice adds 2.
    ++bindings;
    const std::string key = Key(reference.variableKind + ":" + std::string(reference.name));
    const auto found = slots_.find(key);
    if (found != slots_.end()) {
        slot = found->second;
        return true;
    }
    // New slots are consecutive indexes into values_ and names_, which grow together, and a name
    // not seen before starts at 0.
    slot = static_cast<ScriptSlot>(values_.size());
    slots_.emplace(key, slot);
    names_.push_back(key);
    values_.push_back(0.0);
    return true;
}

// at() throws on a slot that Bind never handed out.
double ScriptTestVariables::Read(ScriptSlot slot) { return values_.at(slot); }

void ScriptTestVariables::Write(ScriptSlot slot, double value) {
    values_.at(slot) = value;
    char text[64];
    // %g keeps six significant digits: 10002 records as 10002 and 3.75 as 3.75.
    const int length = std::snprintf(text, sizeof text, "%g", value);
    writes.push_back(names_.at(slot) + "=" + (length > 0 ? std::string(text) : std::string("?")));
}

std::string_view ScriptTestVariables::ReadText(ScriptSlot slot) {
    const auto found = texts_.find(slot);
    // A slot with no text gives an empty view; otherwise the view points into texts_ and stays
    // valid until this slot's text is replaced.
    return found == texts_.end() ? std::string_view() : std::string_view(found->second);
}

void ScriptTestVariables::WriteText(ScriptSlot slot, std::string_view text, double number) {
    // Keeps the number the machine derived for the text beside it, and records the write with the
    // text quoted.
    values_.at(slot) = number;
    texts_[slot] = std::string(text);
    writes.push_back(names_.at(slot) + "='" + std::string(text) + "'");
}

void ScriptTestVariables::SetText(const std::string& reference, const std::string& text) {
    // Set creates the slot first, so the at() below finds the key.
    Set(reference, 0.0);
    texts_[slots_.at(Key(reference))] = text;
}

// Presets touch neither `writes` nor `bindings`, so tests see only what a script did.
void ScriptTestVariables::Set(const std::string& reference, double value) {
    const std::string key = Key(reference);
    const auto found = slots_.find(key);
    if (found != slots_.end()) {
        values_[found->second] = value;
        return;
    }
    slots_.emplace(key, static_cast<ScriptSlot>(values_.size()));
    names_.push_back(key);
    values_.push_back(value);
}

double ScriptTestVariables::Get(const std::string& reference) const {
    const auto found = slots_.find(Key(reference));
    // An unknown name reads as 0 without creating a slot.
    return found == slots_.end() ? 0.0 : values_[found->second];
}
