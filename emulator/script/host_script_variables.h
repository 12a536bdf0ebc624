// The variables the emulator's gauge scripts see. L: variables are the
// emulated host's named variables, reached through its services table as a
// gauge reaches them; names match without regard to case. Every other kind
// (A:, E:, P:, G:, K:, C:module, M:) is a value of its own here: 0 unless a
// scenario sets it, and each write to it is counted so that the caller can
// show it. Bindings hold the host's variable IDs: after the host is reset,
// scripts are compiled again against a new instance.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "emulator/script/script_variables.h"
#include "host/panel_services.h"

class HostScriptVariables : public ScriptVariables {
public:
    bool Bind(const ScriptToken& reference, ScriptSlot& slot, std::string& refusal) override;
    double Read(ScriptSlot slot) override;
    void Write(ScriptSlot slot, double value) override;

    // Sets a variable of a kind other than L ("A", "NAV1 OBS"), as a scenario does.
    void SetOther(const std::string& kind, const std::string& name, double value);

    // One variable of another kind that scripts wrote.
    struct OtherWrite {
        std::string reference;  // "K:TOGGLE_GPS", as first written
        double value;           // the last value written
        std::uint64_t writes;   // how many writes so far
    };
    // How many times the scripts wrote the L: variable `name` (case ignored):
    // a variable the host holds may read 0 although no script wrote it.
    std::uint64_t LocalWrites(const std::string& name) const;

    // Every variable of another kind that was written at least once.
    std::vector<OtherWrite> OtherWrites() const;

private:
    struct Slot {
        bool hostVariable;      // L:
        VariableId id;          // L:, from the host
        double value;           // others
        std::uint64_t writes;   // by the scripts
        std::string reference;  // "KIND:name" as first bound
    };
    ScriptSlot SlotFor(const std::string& kind, const std::string& name);

    std::map<std::string, ScriptSlot> slotsByKey_;  // "KIND:NAME" upper-cased -> slot
    std::vector<Slot> slots_;
};

// The name under which the host already holds `name`, case ignored; `name`
// itself when it holds none.
std::string HostSpellingOf(const std::string& name);
