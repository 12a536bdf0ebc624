// libFuzzer target: the input is a script's text, any bytes. It is
// tokenized and compiled; a compiled script is analysed (which must end and
// name only its own tokens and instructions) and run twice, and each run must
// end (the step bound), leave the stack within its depth, give as result the
// top of the stack, and give the same result, writes and underflows both
// times (a run starts from a clean machine, its texts included). A refused script must name a line of
// the text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "emulator/script/script_analysis.h"
#include "emulator/script/script_machine.h"
#include "emulator/script/script_program.h"

namespace {

// Every reference is served: reads give the slot's value, writes replace it;
// the sum of what was written is kept to compare two runs.
class FuzzVariables : public ScriptVariables {
public:
    bool Bind(const ScriptToken& reference, ScriptSlot& slot, std::string& refusal) override {
        if (reference.variableKind == "Z") {  // one refusal path, reachable
            refusal = "refused";
            return false;
        }
        slot = static_cast<ScriptSlot>(values.size());
        values.push_back(static_cast<double>(slot));
        return true;
    }
    double Read(ScriptSlot slot) override { return values.at(slot); }
    void Write(ScriptSlot slot, double value) override {
        values.at(slot) = value;
        ++writes;
    }
    std::vector<double> values;
    std::uint64_t writes = 0;
};

void Check(bool condition) {
    if (!condition) std::abort();
}

bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FuzzVariables variables;
    CompiledScript script;
    ScriptRefusal refusal;
    if (!CompileScript(text, 1, variables, script, refusal)) {
        long lines = 1;
        for (const char c : text) lines += c == '\n' ? 1 : 0;
        Check(refusal.line >= 1 && refusal.line <= lines);
        Check(!refusal.reason.empty());
        return 0;
    }
    // The analysis ends on any script (its bounds), and what it names lies
    // within the script.
    const ScriptAnalysis analysis = AnalyzeScript(script, ScriptContext::Update);
    for (const StackFinding& finding : analysis.findings) {
        Check(finding.token < script.tokens.size() && finding.count > 0);
        Check(!DescribeStackFinding(script, finding).empty());
    }
    for (const DoubtfulEffect& effect : analysis.doubtful) {
        Check(effect.instruction < script.code.size() && effect.because < script.tokens.size());
        Check(!effect.reason.empty());
    }
    Check(analysis.complete || (analysis.findings.empty() && analysis.doubtful.empty()));
    const std::vector<double> initial = variables.values;
    ScriptMachine machine;
    const ScriptRunResult first = machine.Run(script, variables);
    Check(machine.Depth() <= kScriptStackDepth);
    if (first.fault == ScriptFault::None && first.hasValue) {
        Check(machine.Depth() > 0 && Same(first.value, machine.At(machine.Depth() - 1)));
    }
    if (first.fault != ScriptFault::None) {
        Check(first.instruction < script.code.size());
        Check(!DescribeFault(script, first).empty());
    }
    const std::uint64_t firstWrites = variables.writes;
    variables.values = initial;
    variables.writes = 0;
    const ScriptRunResult second = machine.Run(script, variables);
    Check(second.fault == first.fault && second.instruction == first.instruction);
    Check(second.hasValue == first.hasValue && Same(second.value, first.value));
    Check(second.valueIsText == first.valueIsText);
    Check(second.underflows == first.underflows && second.firstUnderflow == first.firstUnderflow);
    if (first.underflows > 0) Check(first.firstUnderflow < script.code.size());
    Check(variables.writes == firstWrites);
    return 0;
}
