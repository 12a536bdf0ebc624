// The L: variables across the whole aircraft: each name read that no gauge
// writes (a note, since the 3D model or a C gauge may write it), or an
// error where a gauge writes a name one slip away from it; each name
// written that no gauge reads (a note). Names compare without regard to
// case, as the simulator compares them. The module's own variables
// (window_id_NN, tessel_quorin_NN, the count) are judged by check's
// findings about the module, not here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "emulator/lint/lint_finding.h"
#include "emulator/panel/variable_uses.h"

struct NamedUse {
    const VariableUse* use = nullptr;
    bool linted = false;  // in a file whose findings are reported
};

// Whether `read` is a slip of `written` (both as written): the same name
// with other separators (. _ - or a blank) or none, a unit glued on
// ("bottleselect.bool"), one letter dropped, added or two swapped. Never a
// different number: "Light1" and "Light2" are two lights. Case aside, as
// for any L: name; equal names are no slip.
bool IsNearMissName(std::string_view read, std::string_view written);

// `luaTexts`: the aircraft's Lua scripts, lower-cased; a name they hold
// counts as both read and written there, as the lint does not read Lua.
void LintVariableNames(const std::vector<NamedUse>& uses, const std::vector<std::string>& luaTexts,
                       LintSink& sink);
