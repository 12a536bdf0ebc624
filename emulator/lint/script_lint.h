// The lint of one reverse-Polish script, on its own: parentheses and quotes
// closed, if{ els{ } paired, registers in range, the prefixes, units, A:
// variables and K: events it names. The registers it stores and loads are
// handed back, for the gauge-wide check that each register read is set.
//
// Not here: the words of the language and the stack's depth on each path
// (the script room's table of the language owns them; see LintScriptWords).
#pragma once

#include <string_view>
#include <vector>

#include "emulator/lint/lint_finding.h"
#include "emulator/panel/gauge_scripts.h"
#include "emulator/script/script_tokenizer.h"

// The registers are s0..s49, l0..l49, sp0..sp49.
constexpr int kScriptRegisterCount = 50;

struct RegisterLoad {
    int index = 0;
    SourceLocation where;
};

struct GaugeRegisters {
    std::vector<bool> stored = std::vector<bool>(kScriptRegisterCount, false);
    std::vector<RegisterLoad> loads;  // in the gauge's order
};

// A script written in Lua (`!lua` first), which is not reverse-Polish.
bool IsLuaScript(std::string_view text);

// Lints `script`, cut into `tokens`, into `sink`; notes its registers.
void LintScript(const GaugeScript& script, const std::vector<ScriptToken>& tokens, LintSink& sink,
                GaugeRegisters& registers);

// The hook for the findings that need the language's table: unknown words
// with the nearest known one, the stack's underflow and values left over
// per path. It finds nothing until the script room's table of the
// language is there to drive it.
void LintScriptWords(const GaugeScript& script, const std::vector<ScriptToken>& tokens, LintSink& sink);

// Each register loaded that no script of the gauge stores.
void LintRegisters(const GaugeRegisters& registers, LintSink& sink);
