// The seam between scripts and the variables they read and write. A script's
// references are bound once, when it is compiled, to slots; its runs then
// read and write through those slots only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "emulator/script/script_tokenizer.h"

using ScriptSlot = std::uint32_t;

class ScriptVariables {
public:
    virtual ~ScriptVariables() = default;
    // Binds a Read or Write token to a slot. False, with the reason, for a
    // reference these variables cannot serve (the script is then not run).
    virtual bool Bind(const ScriptToken& reference, ScriptSlot& slot, std::string& refusal) = 0;
    virtual double Read(ScriptSlot slot) = 0;
    virtual void Write(ScriptSlot slot, double value) = 0;
    // A read with the unit `string`, (A:TITLE, string). The view needs to
    // live only until the next call; variables that hold no text give "".
    virtual std::string_view ReadText(ScriptSlot slot) {
        (void)slot;
        return {};
    }
    // A write with the unit `string`; `number` is the number the text reads
    // as, which variables that hold no text keep.
    virtual void WriteText(ScriptSlot slot, std::string_view text, double number) {
        (void)text;
        Write(slot, number);
    }
};

// Binds every named reference to a slot of its own and holds no value: for
// compiling a script to judge it (whether it compiles, what it does to the
// stack) without running it.
class JudgingVariables : public ScriptVariables {
public:
    bool Bind(const ScriptToken& reference, ScriptSlot& slot, std::string& refusal) override {
        if (reference.name.empty()) {
            refusal = "a variable without a name";
            return false;
        }
        slot = next_++;
        return true;
    }
    double Read(ScriptSlot) override { return 0.0; }
    void Write(ScriptSlot, double) override {}

private:
    ScriptSlot next_ = 0;
};
