// Variables for the evaluator's tests: named values that a test presets,
// every write recorded in order, and kind letters other than L and A
// refused at binding.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "emulator/script/script_variables.h"

class ScriptTestVariables : public ScriptVariables {
public:
    bool Bind(const ScriptToken& reference, ScriptSlot& slot, std::string& refusal) override;
    double Read(ScriptSlot slot) override;
    void Write(ScriptSlot slot, double value) override;
    std::string_view ReadText(ScriptSlot slot) override;
    void WriteText(ScriptSlot slot, std::string_view text, double number) override;

    // Sets "L:name" (kind, colon, name as the script writes it, case ignored).
    void Set(const std::string& reference, double value);
    double Get(const std::string& reference) const;
    // Sets the text a read with the unit `string` gives.
    void SetText(const std::string& reference, const std::string& text);

    // "L:x=3" for each write, "L:x='ON'" for a text, in order (the name as first bound, upper-cased).
    std::vector<std::string> writes;
    int bindings = 0;

private:
    static std::string Key(const std::string& reference);
    std::map<std::string, ScriptSlot> slots_;
    std::vector<std::string> names_;
    std::vector<double> values_;
    std::map<ScriptSlot, std::string> texts_;
};
