// The script's analysis (see script_analysis.h). Each path is followed on
// an abstract stack whose slots carry no value, only whether the value is a
// text and the token of the first unknown effect it rests on. A condition
// that rests on one opens a doubtful block: what the block writes, and
// what it leaves, rests on it too, until the block's end is reached with
// the stack as deep as before it; a block that ends deeper or shallower
// leaves the doubt on the rest of that path. States already seen at an
// instruction are not followed again, so loops through `g` end.
#include "emulator/script/script_analysis.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>

#include "emulator/script/script_machine.h"

namespace {

constexpr std::int32_t kCertain = -1;
// Beyond these the script is left unjudged: real scripts stay far below.
constexpr std::size_t kMaxStates = 4096;
constexpr std::size_t kMaxSteps = 400000;

struct Slot {
    std::int32_t doubt = kCertain;  // token of the unknown effect it rests on
    bool text = false;
};

struct Guard {
    std::uint32_t join;  // where the block ends; past the script when it never ends cleanly
    std::int32_t doubt;  // the condition's doubt
    std::size_t depth;   // the stack's depth when the block opened
};

struct State {
    std::uint32_t pc = 0;
    std::vector<Slot> stack;
    std::array<Slot, kScriptRegisters> registers{};
    std::vector<Guard> guards;
    std::int32_t shapeDoubt = kCertain;  // the depth itself is not known from here on
    std::int32_t lastToken = -1;

    std::int32_t Control() const { return guards.empty() ? kCertain : guards.front().doubt; }

    // The state as bytes, for the set of states seen: its values gathered
    // first, then copied into the key at once.
    std::string Key() const {
        std::vector<std::int64_t> values;
        values.reserve(3 + stack.size() + registers.size() + 3 * guards.size());
        values.push_back(pc);
        values.push_back(shapeDoubt);
        values.push_back(static_cast<std::int64_t>(stack.size()));
        for (const Slot& slot : stack) values.push_back(slot.doubt * 2 + (slot.text ? 1 : 0));
        for (const Slot& slot : registers) values.push_back(slot.doubt * 2 + (slot.text ? 1 : 0));
        for (const Guard& guard : guards) {
            values.push_back(guard.join);
            values.push_back(guard.doubt);
            values.push_back(static_cast<std::int64_t>(guard.depth));
        }
        return std::string(reinterpret_cast<const char*>(values.data()),
                           values.size() * sizeof(std::int64_t));
    }
};

std::int32_t Earliest(std::int32_t a, std::int32_t b) {
    if (a == kCertain) return b;
    if (b == kCertain) return a;
    return std::min(a, b);
}

// Whether the word takes its `position`-th value (0 the deepest) as a text.
bool TakesText(ScriptOp op, int position) {
    switch (op) {
    case ScriptOp::TextCompare:
    case ScriptOp::TextCompareNoCase:
    case ScriptOp::TextConcat:
    case ScriptOp::TextFind:
    case ScriptOp::Lower:
    case ScriptOp::Upper:
    case ScriptOp::Capitalize:
    case ScriptOp::Ord:
    case ScriptOp::TextLength: return true;
    case ScriptOp::TextSub:
    case ScriptOp::TextSymbol:
    case ScriptOp::TextFindChar: return position == 0;
    default: return false;
    }
}

bool LeavesText(ScriptOp op) {
    switch (op) {
    case ScriptOp::PushText:
    case ScriptOp::ReadText:
    case ScriptOp::TextConcat:
    case ScriptOp::TextSub:
    case ScriptOp::TextSymbol:
    case ScriptOp::Lower:
    case ScriptOp::Upper:
    case ScriptOp::Capitalize:
    case ScriptOp::Char: return true;
    default: return false;
    }
}

// Words that move values as they are, whatever they hold.
bool MovesValues(ScriptOp op) {
    switch (op) {
    case ScriptOp::Duplicate:
    case ScriptOp::Drop:
    case ScriptOp::Swap:
    case ScriptOp::Store:
    case ScriptOp::StoreAndPop:
    case ScriptOp::WriteText:
    case ScriptOp::SendEvent:
    case ScriptOp::Clear:
    case ScriptOp::Backup:
    case ScriptOp::Case:
    case ScriptOp::Choose: return true;
    default: return false;
    }
}

class Analyzer {
public:
    Analyzer(const CompiledScript& script, ScriptContext context) : script_(script), context_(context) {}

    ScriptAnalysis Run() {
        std::vector<State> pending(1);
        std::set<std::string> seen;
        std::size_t steps = 0;
        // A script without if{ or a jump has one path, met once: no state
        // of it needs remembering (most scripts are such).
        const bool pathsMeet = std::any_of(script_.code.begin(), script_.code.end(),
                                           [](const ScriptInstruction& in) {
                                               return in.op == ScriptOp::If || in.op == ScriptOp::Jump;
                                           });
        State branch;
        while (!pending.empty()) {
            State state = std::move(pending.back());
            pending.pop_back();
            if (pathsMeet && !seen.insert(state.Key()).second) continue;
            if (seen.size() > kMaxStates) return Incomplete();
            // One path, as far as it goes without a branch.
            while (true) {
                if (++steps > kMaxSteps) return Incomplete();
                CloseGuards(state);
                if (state.pc >= script_.code.size()) {
                    EndPath(state);
                    break;
                }
                bool branches = false;
                const Next next = Step(state, branch, branches);
                if (branches) pending.push_back(std::move(branch));
                if (next == Next::Go) continue;
                if (next == Next::Jumped) {
                    // A gN jump may go back: a state seen there before ends the path.
                    if (seen.size() >= kMaxStates) return Incomplete();
                    if (seen.insert(state.Key()).second) continue;
                    break;
                }
                if (next == Next::End) EndPath(state);
                break;
            }
        }
        ScriptAnalysis analysis;
        for (const auto& [key, finding] : findings_) analysis.findings.push_back(finding);
        for (const auto& [instruction, doubt] : doubtful_) analysis.doubtful.push_back(doubt);
        analysis.resultDoubtful = resultDoubtful_;
        analysis.result = result_;
        return analysis;
    }

private:
    static ScriptAnalysis Incomplete() {
        ScriptAnalysis analysis;
        analysis.complete = false;
        return analysis;
    }

    std::string Reason(std::int32_t token) const {
        const auto found = reasons_.find(token);
        return found == reasons_.end() ? std::string() : found->second;
    }

    std::int32_t Doubt(std::int32_t token, std::string reason) {
        reasons_.emplace(token, std::move(reason));
        return token;
    }

    const std::string& TokenText(std::uint32_t token) const { return script_.tokens[token].text; }

    // Ends every doubtful block whose end the path reached.
    void CloseGuards(State& state) const {
        while (!state.guards.empty() && state.guards.back().join == state.pc) {
            Guard& guard = state.guards.back();
            if (state.stack.size() != guard.depth) {
                // The block left the stack deeper or shallower on this path:
                // the doubt stays on the rest of it.
                guard.join = static_cast<std::uint32_t>(script_.code.size() + 1);
                return;
            }
            state.guards.pop_back();
        }
    }

    void Find(StackFindingKind kind, std::uint32_t token, int count) {
        StackFinding finding;
        finding.kind = kind;
        finding.token = token;
        finding.line = script_.tokens[token].line;
        finding.count = count;
        findings_.emplace(std::make_pair(token, static_cast<int>(kind)), finding);
    }

    void Doubtful(std::uint32_t instruction, std::int32_t doubt) {
        if (doubt == kCertain || doubtful_.count(instruction) > 0) return;
        DoubtfulEffect effect;
        effect.instruction = instruction;
        effect.token = script_.code[instruction].token;
        effect.because = static_cast<std::uint32_t>(doubt);
        effect.reason = Reason(doubt);
        doubtful_.emplace(instruction, std::move(effect));
    }

    void EndPath(const State& state) {
        const std::size_t depth = state.stack.size();
        if (state.shapeDoubt == kCertain && state.lastToken >= 0) {
            const auto last = static_cast<std::uint32_t>(state.lastToken);
            if (context_ != ScriptContext::Element && depth > 0)
                Find(StackFindingKind::LeftOver, last, static_cast<int>(depth));
            if (context_ == ScriptContext::Element && depth > 1)
                Find(StackFindingKind::MoreThanOne, last, static_cast<int>(depth));
        }
        if (context_ != ScriptContext::Element || resultDoubtful_) return;
        std::int32_t doubt = Earliest(state.Control(), state.shapeDoubt);
        if (depth > 0) doubt = Earliest(doubt, state.stack.back().doubt);
        if (doubt == kCertain) return;
        resultDoubtful_ = true;
        result_.instruction = static_cast<std::uint32_t>(script_.code.size());
        result_.token = state.lastToken >= 0 ? static_cast<std::uint32_t>(state.lastToken) : 0;
        result_.because = static_cast<std::uint32_t>(doubt);
        result_.reason = Reason(doubt);
    }

    // Takes `count` values (the deepest first into `taken`), padding an
    // underflow with doubtful zeros.
    void Take(State& state, std::size_t count, std::uint32_t token, std::vector<Slot>& taken) {
        taken.clear();
        if (state.stack.size() < count) {
            const std::size_t missing = count - state.stack.size();
            if (state.shapeDoubt == kCertain)
                Find(StackFindingKind::Underflow, token, static_cast<int>(missing));
            const std::int32_t doubt =
                Doubt(static_cast<std::int32_t>(token),
                      TokenText(token) +
                          ": takes more values than the stack holds, and what the "
                          "simulator does then is not documented");
            state.stack.insert(state.stack.begin(), missing, Slot{doubt, false});
        }
        taken.assign(state.stack.end() - static_cast<std::ptrdiff_t>(count), state.stack.end());
        state.stack.resize(state.stack.size() - count);
    }

    enum class Next { Go, Jumped, End, Overflow };

    // Runs the instruction at state.pc on `state`: whether the path goes on
    // (after a gN jump, which may lead back), ends there (quit) or overflows
    // the stack, which stops a run. A
    // condition fills `branch` with the path that jumps.
    Next Step(State& state, State& branch, bool& branches) {
        const std::uint32_t at = state.pc;
        const ScriptInstruction& in = script_.code[at];
        const ScriptWord& word = ScriptWordOf(in.op);
        const std::uint32_t token = in.token;
        state.lastToken = static_cast<std::int32_t>(token);
        state.pc = at + 1;
        std::size_t takes = in.takes;
        if (in.op == ScriptOp::SendEvent) takes = state.stack.empty() ? 0 : 1;
        if (in.op == ScriptOp::Case) takes = 2;
        std::vector<Slot>& taken = taken_;
        Take(state, takes, token, taken);
        std::int32_t doubt = kCertain;
        for (std::size_t i = 0; i < taken.size(); ++i) {
            doubt = Earliest(doubt, taken[i].doubt);
            const bool wantsText = TakesText(in.op, static_cast<int>(i));
            if (!MovesValues(in.op) && taken[i].text != wantsText && (taken[i].text || word.onText)) {
                doubt = Earliest(doubt, Doubt(static_cast<std::int32_t>(token),
                                              TokenText(token) +
                                                  (taken[i].text ? ": takes a text as a number"
                                                                 : ": takes a number as a text") +
                                                  ", which the simulator's documents do not describe"));
            }
        }
        if (word.effectUnsure) {
            const std::int32_t unsure = Doubt(static_cast<std::int32_t>(token),
                                              TokenText(token) + ": " + word.effect);
            doubt = Earliest(doubt, unsure);
            if (in.op != ScriptOp::Choose && state.shapeDoubt == kCertain) state.shapeDoubt = unsure;
        }
        const std::int32_t made = Earliest(doubt, state.Control());
        switch (in.op) {
        case ScriptOp::Write:
        case ScriptOp::WriteText:
        case ScriptOp::SendEvent: Doubtful(at, made); return Next::Go;
        case ScriptOp::Duplicate:
            state.stack.push_back(taken[0]);
            state.stack.push_back(Slot{Earliest(taken[0].doubt, state.Control()), taken[0].text});
            return Next::Go;
        case ScriptOp::Drop: return Next::Go;
        case ScriptOp::Swap:
            state.stack.push_back(taken[1]);
            state.stack.push_back(taken[0]);
            return Next::Go;
        case ScriptOp::Store:
        case ScriptOp::StoreAndPop:
            state.registers[in.operand] = Slot{Earliest(taken[0].doubt, state.Control()), taken[0].text};
            if (in.op == ScriptOp::Store) state.stack.push_back(taken[0]);
            return Next::Go;
        case ScriptOp::Load: {
            const Slot& stored = state.registers[in.operand];
            state.stack.push_back(Slot{Earliest(stored.doubt, state.Control()), stored.text});
            return Next::Go;
        }
        case ScriptOp::Clear: state.stack.clear(); return Next::Go;
        case ScriptOp::Backup:
            for (Slot& slot : state.stack) slot.doubt = Earliest(slot.doubt, doubt);
            return Next::Go;
        case ScriptOp::Choose:
            state.stack.push_back(Slot{made, taken[0].text && taken[1].text});
            return Next::Go;
        case ScriptOp::Quit: return Next::End;
        case ScriptOp::Jump: state.pc = in.operand; return Next::Jumped;
        case ScriptOp::Else: state.pc = in.operand; return Next::Go;
        case ScriptOp::If: {
            branch = state;
            branch.pc = in.operand;
            branches = true;
            if (doubt != kCertain) {
                // The block ends where the jump lands, or past its els{ block.
                std::uint32_t join = in.operand;
                if (join > 0 && script_.code[join - 1].op == ScriptOp::Else)
                    join = script_.code[join - 1].operand;
                const Guard guard{join, doubt, state.stack.size()};
                state.guards.push_back(guard);
                branch.guards.push_back(guard);
            }
            return Next::Go;
        }
        default: break;
        }
        if (word.leaves > 0) {
            if (state.stack.size() >= kScriptStackDepth) return Next::Overflow;
            state.stack.push_back(Slot{made, LeavesText(in.op)});
        }
        return Next::Go;
    }

    const CompiledScript& script_;
    ScriptContext context_;
    std::vector<Slot> taken_;
    std::map<std::int32_t, std::string> reasons_;
    std::map<std::pair<std::uint32_t, int>, StackFinding> findings_;
    std::map<std::uint32_t, DoubtfulEffect> doubtful_;
    bool resultDoubtful_ = false;
    DoubtfulEffect result_;
};

}  // namespace

ScriptAnalysis AnalyzeScript(const CompiledScript& script, ScriptContext context) {
    return Analyzer(script, context).Run();
}

const DoubtfulEffect* DoubtOnWrite(const ScriptAnalysis& analysis, std::uint32_t instruction) {
    for (const DoubtfulEffect& effect : analysis.doubtful) {
        if (effect.instruction == instruction) return &effect;
    }
    return nullptr;
}

std::string DescribeStackFinding(const CompiledScript& script, const StackFinding& finding) {
    const ScriptTokenPlace& place = script.tokens[finding.token];
    std::string head = place.text + ": ";
    const std::string values = std::to_string(finding.count) +
                               (finding.count == 1 ? " value" : " values");
    switch (finding.kind) {
    case StackFindingKind::Underflow:
        return head + "takes " + values + " more than the stack holds (on one path at least)";
    case StackFindingKind::LeftOver:
        return head + "the script ends with " + values +
               " left on the stack, where its kind wants none (on one path at least)";
    case StackFindingKind::MoreThanOne:
        return head + "the script ends with " + values +
               " on the stack, where its kind wants one (on one path at least)";
    }
    return head;
}
