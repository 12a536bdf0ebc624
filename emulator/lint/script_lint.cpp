// The lint of one script (see script_lint.h).
#include "emulator/lint/script_lint.h"

#include <string>

#include "emulator/lint/sim_names.h"
#include "emulator/script/script_analysis.h"
#include "emulator/text/printable_text.h"
#include "emulator/text/text_encoding.h"

namespace {

// "s12" -> ("s", 12); false for anything else. Numbers past 9999 are cut
// so that the value stays an int.
bool ReadRegisterWord(std::string_view word, std::string_view& kind, int& index) {
    // The sp prefix is tested before the one-letter s, so sp3 gives ("sp", 3) and is not rejected
    // for its p. Only lower-case s, sp and l are register words.
    std::size_t letters = 0;
    if (word.substr(0, 2) == "sp") {
        letters = 2;
    } else if (!word.empty() && (word[0] == 's' || word[0] == 'l')) {
        letters = 1;
    } else {
        return false;
    }
    const std::string_view digits = word.substr(letters);
    // At most four digits reach stoi, so it always gets one to four digits and cannot overflow an
    // int. For example, l07 gives ("l", 7).
    if (digits.empty() || digits.size() > 4) return false;
    for (const char c : digits) {
        if (!IsAsciiDigit(c)) return false;
    }
    kind = word.substr(0, letters);
    index = std::stoi(std::string(digits));
    return true;
}

// Joins names for a message: ["a", "b", "c"] gives "a, b or c", one name gives itself, and none
// gives "".
std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

// The prefixes of the simulator's scripts; any other letter is another
// simulator's or a slip.
bool IsKnownPrefix(std::string_view kind) {
    // Compared case-sensitively, so l: or a: is not a known prefix.
    static const char* const kKnown[] = {"A", "C", "E", "P", "G", "K", "L", "M", "R"};
    // Any kind beginning with C: passes, whatever follows it.
    if (kind.substr(0, 2) == "C:") return true;
    for (const char* known : kKnown) {
        if (kind == known) return true;
    }
    return false;
}

// Walks one script's tokens once. It keeps a stack of open if{/els{ blocks and reports structure,
// reference and register faults as it meets them. Register loads and stores go into the shared
// GaugeRegisters, so LintRegisters can judge them once every script of the gauge has been linted.
class ScriptLinter {
public:
    ScriptLinter(const GaugeScript& script, LintSink& sink, GaugeRegisters& registers)
        : script_(script), sink_(sink), registers_(registers) {}

    void Run(const std::vector<ScriptToken>& tokens) {
        // A formatted text's %( )% blocks are cut out by their own rules,
        // which the text's lint checks; only the references are judged here.
        const bool structure = script_.kind != ScriptKind::Other || script_.element == "Script";
        for (const ScriptToken& token : tokens) {
            if (token.kind == ScriptTokenKind::Read || token.kind == ScriptTokenKind::Write) {
                Reference(token);
            } else if (token.kind == ScriptTokenKind::Word) {
                Word(token, structure);
            }
            // Word sets closedIf_ only for a } that closed an if{. Shifting it here means that, at
            // the next token, previousClosedIf_ says whether the token just before was that }. In
            // "if{ } els{" the els{ is accepted; in "if{ } 1 els{" the 1 clears the flag and els{
            // is reported.
            previousClosedIf_ = closedIf_;
            closedIf_ = false;
        }
        // Each block still open at the end is reported at the line where it was opened.
        for (const Block& block : open_) {
            Add(FindingRuleId::UnbalancedBlock, block.line, block.word + " is never closed by }",
                "add } where the block ends");
        }
    }

private:
    struct Block {
        std::string word;
        int line = 0;
    };

    void Add(FindingRuleId rule, int line, std::string message, std::string suggestion = std::string()) {
        sink_.Add(rule, {script_.where.file, line}, std::move(message), std::move(suggestion));
    }

    void Word(const ScriptToken& token, bool structure) {
        const std::string_view word = token.text;
        if (structure) {
            if (word == "if{" || word == "els{") {
                if (word == "els{" && !previousClosedIf_)
                    Add(FindingRuleId::UnbalancedBlock, token.line, "els{ follows no if{ ... } block",
                        "write els{ right after the } that closes the if{");
                // An els{ opens a block even when it is reported, so its own } still balances.
                open_.push_back({std::string(word), token.line});
                return;
            }
            if (word == "}") {
                if (open_.empty()) {
                    Add(FindingRuleId::UnbalancedBlock, token.line, "} closes no if{ or els{ block",
                        "remove it, or open the block it closes");
                    return;
                }
                // Records whether the block being closed was an if{, for an els{ that may follow.
                closedIf_ = open_.back().word == "if{";
                open_.pop_back();
                return;
            }
            if (word.rfind("(*", 0) == 0) {
                Add(FindingRuleId::UnbalancedParenthesis, token.line,
                    "the comment (* is never closed by *)");
                return;
            }
            if (word.find_first_of("()") != std::string::npos) {
                // A word holding a ( is reported as an unclosed opening, even if it also holds a
                // ). Only a word with ) and no ( is a stray closing.
                const bool opens = word.find('(') != std::string::npos;
                Add(FindingRuleId::UnbalancedParenthesis, token.line,
                    Quoted(word) +
                        (opens ? ": a ( that is not closed by ) on its line" : ": a ) that closes no ("),
                    opens ? "close the reference on its line: (L:name, unit)" : "");
                return;
            }
            if (word.front() == '\'') {
                Add(FindingRuleId::UnclosedQuote, token.line,
                    Quoted(word) + ": the string's closing ' is missing");
                return;
            }
        }
        // Register words are checked whether or not the structure checks run.
        std::string_view kind;
        int index = 0;
        if (!ReadRegisterWord(word, kind, index)) return;
        // The bound check comes first, so the index used below is already below
        // kScriptRegisterCount.
        if (index >= kScriptRegisterCount) {
            Add(FindingRuleId::RegisterOutOfRange, token.line,
                std::string(word) + ": there are 50 registers, " + std::string(kind) + "0 to " +
                    std::string(kind) + "49");
            return;
        }
        // A load is kept with its place so that LintRegisters can report it. An s or sp store only
        // marks its index as set.
        if (kind == "l") {
            registers_.loads.push_back({index, {script_.where.file, token.line}});
        } else {
            registers_.stored[static_cast<std::size_t>(index)] = true;
        }
    }

    static std::string Quoted(std::string_view text) { return "\"" + PrintableExcerpt(text, 60) + "\""; }

    void Reference(const ScriptToken& token) {
        const std::string& kind = token.variableKind;
        const bool write = token.kind == ScriptTokenKind::Write;
        // "(L:x, bool (>L:y, bool)": the first reference runs to the second's ).
        if (token.unit.find('(') != std::string_view::npos ||
            token.name.find('(') != std::string_view::npos) {
            Add(FindingRuleId::UnbalancedParenthesis, token.line,
                Quoted(token.text) + ": a ( inside a reference: the one before it is not closed");
            return;
        }
        // An unknown prefix ends the checks, so no unit or variable is looked up for it.
        if (!IsKnownPrefix(kind)) {
            Add(FindingRuleId::UnknownPrefix, token.line,
                Quoted(token.text) + ": the prefix " + kind +
                    ": is not the simulator's (A: C: E: G: K: L: M: P: R: are)");
            return;
        }
        if (kind == "K") {
            if (!token.unit.empty())
                Add(FindingRuleId::UnitOnEvent, token.line,
                    Quoted(token.text) + ": a K: event takes no unit",
                    "write (>K:" + std::string(token.name) + ")");
            // A K: name that holds a : is not looked up. For a name not in the list, the first of
            // the nearest names becomes the suggestion.
            if (token.name.find(':') == std::string_view::npos && !IsKeyEvent(token.name)) {
                const std::vector<std::string> near = NearestKeyEvents(token.name);
                Add(FindingRuleId::UnknownKeyEvent, token.line,
                    "K:" + PrintableExcerpt(token.name, 60) +
                        " is not in the FSX/ESP-era list of key events (Prepar3D may know it)" +
                        (near.empty() ? "" : "; nearest: " + Listed(near)),
                    near.empty() ? "" : near.front());
            }
            // Events have no unit to check, so nothing below applies to them.
            return;
        }
        // Units are looked up for every prefix except those beginning with C, which covers both C
        // and C:.
        if (!token.unit.empty() && kind.substr(0, 1) != "C" && !IsKnownUnit(token.unit)) {
            const std::vector<std::string> near = NearestUnits(token.unit);
            Add(FindingRuleId::UnknownUnit, token.line,
                Quoted(token.unit) + " is no unit the simulator's table of units holds" +
                    (near.empty() ? "" : "; nearest: " + Listed(near)),
                near.empty() ? "" : near.front());
        }
        // Only A: variables are matched against the list of aircraft variables.
        if (kind == "A") AircraftVariable(token, write);
    }

    void AircraftVariable(const ScriptToken& token, bool write) {
        const AircraftVariableMatch match = MatchAircraftVariable(token.name);
        const std::string name = "A:" + PrintableExcerpt(token.name, 60);
        // An unknown name gets no settable or index check.
        if (match.entry == nullptr) {
            const std::vector<std::string> near = NearestAircraftVariables(token.name);
            Add(FindingRuleId::UnknownAircraftVariable, token.line,
                name + " is not in the FSX/ESP-era list of aircraft variables (Prepar3D may know it)" +
                    (near.empty() ? "" : "; nearest: " + Listed(near)),
                near.empty() ? "" : near.front());
            return;
        }
        if (write && !match.entry->settable)
            Add(FindingRuleId::NotSettable, token.line,
                name +
                    " is not settable: the list says a script's write does nothing; send a K: event instead");
        // A :N on a name the list has without one is not judged: Prepar3D indexes
        // instruments the FSX/ESP-era list does not (INDICATED ALTITUDE:2,
        // KOHLSMAN SETTING HG:1, ATTITUDE INDICATOR PITCH DEGREES:2), and
        // shipped gauges use them.
        if (!match.hasIndex && match.entry->indexed && !match.olderSpelling)
            Add(FindingRuleId::VariableIndex, token.line,
                name + ": " + match.entry->name +
                    " takes an index (:1 for the first); the simulator's answer without one is not documented",
                std::string("write A:") + match.entry->name + ":1");
    }

    const GaugeScript& script_;
    LintSink& sink_;
    GaugeRegisters& registers_;
    std::vector<Block> open_;
    bool closedIf_ = false;          // the token just read is a } that closed an if{
    bool previousClosedIf_ = false;  // ... the token before the current one
};

}  // namespace

// Leading blanks are skipped, and !lua is matched in any case.
bool IsLuaScript(std::string_view text) { return StartsWithIgnoringCase(TrimBlanks(text), "!lua"); }

void LintScript(const GaugeScript& script, const std::vector<ScriptToken>& tokens, LintSink& sink,
                GaugeRegisters& registers) {
    // A fresh linter for each script, so open blocks never carry over from one script into the
    // next. Only the registers are shared.
    ScriptLinter(script, sink, registers).Run(tokens);
}

void LintScriptWords(const GaugeScript& script, const ModelScript& model, LintSink& sink) {
    // The module's findings speak for the scripts that use its variables.
    const bool moduleSays = model.touchesModule && script.kind != ScriptKind::Other;
    // A script that does not compile gets a finding here only when it was refused for an unknown
    // word and the module's findings do not already cover it.
    if (!model.compiles) {
        // Other refusals (blocks, registers, macros) have their own rules.
        if (!model.refusal.unknownWord || moduleSays) return;
        // A reference or a text left open reads as a word: unbalanced-parenthesis
        // and unclosed-quote say what is wrong.
        const std::string& token = model.refusal.token;
        // A refused token that begins with ( or ' is left to the unbalanced-parenthesis and
        // unclosed-quote rules, which Word reports.
        if (!token.empty() && (token[0] == '(' || token[0] == '\'')) return;
        const std::string word = PrintableExcerpt(model.refusal.token, 60);
        sink.Add(FindingRuleId::UnknownWord, {script.where.file, model.refusal.line},
                 word + " is no word of the script language" +
                     (model.refusal.nearest.empty() ? std::string()
                                                    : "; the nearest is " + model.refusal.nearest) +
                     ", so the simulator cannot run this script",
                 model.refusal.nearest);
        return;
    }
    // A script that compiled but was not analysed has no stack findings to report.
    if (!model.analysed) return;
    for (const ModelStackFinding& finding : model.stackFindings) {
        const SourceLocation where{script.where.file, finding.line};
        // An underflow is reported unless the module's findings speak for this script. Values left
        // over are reported only for scripts of a known kind.
        if (finding.kind == StackFindingKind::Underflow) {
            if (!moduleSays)
                sink.Add(FindingRuleId::StackUnderflow, where,
                         finding.text + "; what the simulator does then is not documented");
        } else if (script.kind != ScriptKind::Other) {
            // What an element of another kind wants on the stack is not known.
            sink.Add(FindingRuleId::ValuesLeftOver, where,
                     finding.text + " (" + ScriptKindName(script.kind) + ")");
        }
    }
}

// Reports one finding for each load whose index no script of the gauge stored. Two l3 loads with
// no s3 or sp3 anywhere give two findings.
void LintRegisters(const GaugeRegisters& registers, LintSink& sink) {
    for (const RegisterLoad& load : registers.loads) {
        if (registers.stored[static_cast<std::size_t>(load.index)]) continue;
        sink.Add(FindingRuleId::RegisterNeverSet, load.where,
                 "l" + std::to_string(load.index) +
                     " loads a register that no script of this gauge stores (s" +
                     std::to_string(load.index) + " or sp" + std::to_string(load.index) + ")");
    }
}
