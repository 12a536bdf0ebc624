// Gauge macros: `<Macro Name="x">text</Macro>` (or its `<MacroValue>`) and
// their uses `@x` and `@x(a,b)` (whose `@1`, `@2` take the arguments),
// expanded as text before a script is read, as the simulator does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct GaugeMacro {
    std::string name;
    std::string body;
};

struct MacroExpansion {
    std::string text;
    std::vector<std::string> undefined;  // names used but defined nowhere
    bool limited = false;                // the depth or size bound stopped it
};

// Macros nest at most this deep, and a script grows to at most this size.
constexpr int kMaxMacroDepth = 16;
constexpr std::size_t kMaxExpandedScript = std::size_t{1024} * 1024;

// Expands every `@name` of `text`. Line ends inside a macro's body become
// blanks, so that the lines of the script's own text keep their numbers.
MacroExpansion ExpandMacros(std::string_view text, const std::vector<GaugeMacro>& macros);
