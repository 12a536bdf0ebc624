// Gauge macros: `<Macro Name="x">text</Macro>` (or its `<MacroValue>`) and
// their uses `@x` and `@x(a,b)` (whose `@1`, `@2` take the arguments),
// expanded as text before a script is read, as the simulator does. Macros
// written inside a macro's arguments expand too: `@outer(@inner)`.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The letters of a macro's name: `@g:var` uses the macro `g`.
bool IsMacroNameChar(char c);

struct GaugeMacro {
    std::string name;
    std::string body;
};

struct MacroExpansion {
    std::string text;
    std::vector<std::string> undefined;  // names used but defined nowhere, the first few
    bool moreUndefined = false;          // more such names than `undefined` lists
    bool limited = false;                // a depth, size or work bound stopped it
};

// Macros nest at most this deep (a macro's arguments count as one level
// deeper than the call), and a script grows to at most this size.
constexpr int kMaxMacroDepth = 16;
constexpr std::size_t kMaxExpandedScript = std::size_t{1024} * 1024;
// Over all the scripts of one gauge file, expansion writes at most
// kMacroOutputFixed plus kMacroOutputPerByte bytes a byte of the file, and
// looks at most at kMacroWorkFixed plus kMacroWorkPerByte characters a byte
// of the file: macros that use each other many times, or many calls whose
// argument list is never closed, cannot make a small file slow or large.
constexpr std::size_t kMacroOutputFixed = std::size_t{1024} * 1024;
constexpr std::size_t kMacroOutputPerByte = 4;
constexpr std::size_t kMacroWorkFixed = std::size_t{2} * 1024 * 1024;
constexpr std::size_t kMacroWorkPerByte = 8;
// Undefined names listed a script; more are only counted.
constexpr std::size_t kMaxUndefinedMacrosListed = 10;

// Expands the scripts of one gauge file with its macros, within the bounds
// above for the whole file.
class MacroExpander {
public:
    // `fileSize`: the size of the file that holds the scripts and macros.
    MacroExpander(std::vector<GaugeMacro> macros, std::size_t fileSize);
    // The name index points into the macros held: not to be copied.
    MacroExpander(const MacroExpander&) = delete;
    MacroExpander& operator=(const MacroExpander&) = delete;

    // Expands every `@name` of `text`. Line ends inside a macro's body or
    // arguments become blanks, so that the lines of the script's own text
    // keep their numbers.
    MacroExpansion Expand(std::string_view text);

    const std::vector<GaugeMacro>& Macros() const { return macros_; }

private:
    void ExpandInto(std::string_view text, const std::vector<std::string>& arguments, int depth,
                    std::string& out, MacroExpansion& result);
    bool ReadArguments(std::string_view text, std::size_t& end, std::vector<std::string_view>& arguments,
                       MacroExpansion& result);
    bool Spend(std::size_t steps, const std::string& out, MacroExpansion& result);
    void Append(std::string& out, std::string_view piece, MacroExpansion& result);
    void NoteUndefined(std::string_view name, MacroExpansion& result);

    std::vector<GaugeMacro> macros_;
    std::unordered_map<std::string_view, const GaugeMacro*> byName_;  // the first of each name
    std::size_t workLeft_;
    std::size_t outputLeft_;
};
