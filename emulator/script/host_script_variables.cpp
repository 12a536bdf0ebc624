// The scripts' variables over the emulated host (see host_script_variables.h).
#include "emulator/script/host_script_variables.h"

#include "emulator/host/emulated_host.h"
#include "emulator/text/text_encoding.h"

std::string HostSpellingOf(const std::string& name) {
    std::string existing = EmulatorVariableSpelling(name.c_str());
    return existing.empty() ? name : existing;
}

ScriptSlot HostScriptVariables::SlotFor(const std::string& kind, const std::string& name) {
    // Upper-casing the key makes every spelling of a name share one slot, while `reference` keeps
    // the spelling first bound.
    const std::string key = kind + ":" + UpperAscii(name);
    const auto found = slotsByKey_.find(key);
    if (found != slotsByKey_.end()) return found->second;
    // The fields are: a host variable only for kind L, no ID yet, value 0, no writes, and the
    // reference.
    Slot slot{kind == "L", 0, 0.0, 0, kind + ":" + name};
    if (slot.hostVariable) {
        // Registered as the host already spells it, so that a script's
        // (L:Window_ID_00) meets the window_id_00 the host holds, however the
        // host itself compares names.
        const std::string spelling = HostSpellingOf(name);
        slot.id = EmulatorServices()->RegisterVariable(spelling.c_str());
    }
    // A slot's number is its position in `slots_`, which only grows, so numbers handed out stay
    // valid.
    const auto index = static_cast<ScriptSlot>(slots_.size());
    slots_.push_back(slot);
    slotsByKey_.emplace(key, index);
    return index;
}

bool HostScriptVariables::Bind(const ScriptToken& reference, ScriptSlot& slot, std::string& refusal) {
    if (reference.name.empty()) {
        refusal = "a variable without a name";
        return false;
    }
    slot = SlotFor(reference.variableKind, std::string(reference.name));
    return true;
}

double HostScriptVariables::Read(ScriptSlot slot) {
    const Slot& s = slots_[slot];
    // L: values are read from the host each time, so changes made by the gauge or the host show at
    // once.
    return s.hostVariable ? EmulatorServices()->ReadVariable(s.id) : s.value;
}

void HostScriptVariables::Write(ScriptSlot slot, double value) {
    Slot& s = slots_[slot];
    // Writes are counted for both kinds, so LocalWrites can tell a variable that was written 0
    // from one that was never written.
    ++s.writes;
    if (s.hostVariable) {
        EmulatorServices()->WriteVariable(s.id, value);
        return;
    }
    s.value = value;
}

void HostScriptVariables::SetOther(const std::string& kind, const std::string& name, double value) {
    // Unlike Write, this leaves `writes` alone, so values a scenario sets do not appear among
    // OtherWrites.
    slots_[SlotFor(kind, name)].value = value;
}

std::uint64_t HostScriptVariables::LocalWrites(const std::string& name) const {
    // A name no script has bound finds no slot and counts 0 writes.
    const auto found = slotsByKey_.find("L:" + UpperAscii(name));
    return found == slotsByKey_.end() ? 0 : slots_[found->second].writes;
}

std::vector<HostScriptVariables::OtherWrite> HostScriptVariables::OtherWrites() const {
    std::vector<OtherWrite> written;
    for (const Slot& s : slots_) {
        // Entries come in the order the variables were first bound.
        if (!s.hostVariable && s.writes > 0) written.push_back({s.reference, s.value, s.writes});
    }
    return written;
}
