// Text expansion of gauge macros with bounded depth, output and work, so
// that macros which use each other many times over cannot blow up, and no
// input makes expansion read the same text again and again without the
// work being counted.
#include "emulator/panel/macro_expansion.h"

#include <algorithm>
#include <utility>

#include "emulator/text/text_encoding.h"

bool IsMacroNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

namespace {

bool IsDigits(std::string_view name) {
    return std::all_of(name.begin(), name.end(), [](char d) { return d >= '0' && d <= '9'; });
}

}  // namespace

MacroExpander::MacroExpander(std::vector<GaugeMacro> macros, std::size_t fileSize)
    : macros_(std::move(macros)),
      workLeft_(kMacroWorkFixed + kMacroWorkPerByte * fileSize),
      outputLeft_(kMacroOutputFixed + kMacroOutputPerByte * fileSize) {
    for (const GaugeMacro& macro : macros_) byName_.emplace(macro.name, &macro);
}

MacroExpansion MacroExpander::Expand(std::string_view text) {
    MacroExpansion result;
    if (text.find('@') == std::string_view::npos) {
        result.text = std::string(text);
        return result;
    }
    ExpandInto(text, {}, 0, result.text, result);
    return result;
}

// Counts `steps` characters looked at; false (and the expansion limited)
// once a bound is reached.
bool MacroExpander::Spend(std::size_t steps, const std::string& out, MacroExpansion& result) {
    if (steps > workLeft_ || out.size() >= kMaxExpandedScript || outputLeft_ == 0) {
        workLeft_ = steps > workLeft_ ? 0 : workLeft_;
        result.limited = true;
        return false;
    }
    workLeft_ -= steps;
    return true;
}

// Appends what fits within the script's and the file's output bounds.
void MacroExpander::Append(std::string& out, std::string_view piece, MacroExpansion& result) {
    const std::size_t room = std::min(kMaxExpandedScript - std::min(out.size(), kMaxExpandedScript),
                                      outputLeft_);
    if (piece.size() > room) {
        piece = piece.substr(0, room);
        result.limited = true;
    }
    out.append(piece);
    outputLeft_ -= piece.size();
}

void MacroExpander::NoteUndefined(std::string_view name, MacroExpansion& result) {
    if (std::find(result.undefined.begin(), result.undefined.end(), name) != result.undefined.end())
        return;
    if (result.undefined.size() < kMaxUndefinedMacrosListed)
        result.undefined.emplace_back(name);
    else
        result.moreUndefined = true;
}

void MacroExpander::ExpandInto(std::string_view text, const std::vector<std::string>& arguments,
                               int depth, std::string& out, MacroExpansion& result) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '@') {
            // The text up to the next '@' is copied as it is; inside a
            // macro, its line ends become blanks.
            const std::size_t at = std::min(text.find('@', i), text.size());
            if (!Spend(at - i, out, result)) return;
            const std::size_t from = out.size();
            Append(out, text.substr(i, at - i), result);
            if (depth > 0)
                std::replace_if(
                    out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
                    [](char c) { return c == '\n' || c == '\r'; }, ' ');
            i = at;
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && IsMacroNameChar(text[end])) ++end;
        const std::string_view name = text.substr(i + 1, end - i - 1);
        if (!Spend(1 + name.size(), out, result)) return;
        if (name.empty()) {
            Append(out, "@", result);
            ++i;
            continue;
        }
        if (IsDigits(name)) {
            // @1, @2: an argument of the macro being expanded.
            const std::size_t index = name.size() > 3 ? 0 : std::stoul(std::string(name));
            if (index >= 1 && index <= arguments.size())
                Append(out, arguments[index - 1], result);
            else
                Append(out, text.substr(i, end - i), result);
            i = end;
            continue;
        }
        const auto found = byName_.find(name);
        if (found == byName_.end()) {
            NoteUndefined(name, result);
            Append(out, text.substr(i, end - i), result);
            i = end;
            continue;
        }
        std::vector<std::string_view> rawArguments;
        if (end < text.size() && text[end] == '(' && !ReadArguments(text, end, rawArguments, result))
            return;
        if (depth + 1 > kMaxMacroDepth) {
            result.limited = true;
            Append(out, text.substr(i, end - i), result);
            i = end;
            continue;
        }
        // Each argument expands in the caller's place, then is trimmed:
        // "@Watch(225, 00)" names window 00, not " 00".
        std::vector<std::string> callArguments;
        callArguments.reserve(rawArguments.size());
        for (const std::string_view raw : rawArguments) {
            std::string expanded;
            ExpandInto(raw, arguments, depth + 1, expanded, result);
            callArguments.emplace_back(TrimBlanks(expanded));
        }
        ExpandInto(found->second->body, callArguments, depth + 1, out, result);
        // Line ends of a call written over several lines are kept.
        if (depth == 0) {
            const auto ends = std::count(text.begin() + static_cast<std::ptrdiff_t>(i),
                                         text.begin() + static_cast<std::ptrdiff_t>(end), '\n');
            Append(out, std::string(static_cast<std::size_t>(ends), '\n'), result);
        }
        i = end;
    }
}

// Reads "(a, b)" from `end` (at the '('), and moves `end` past the ')'; a
// list never closed leaves `end` and no arguments. False once the work
// bound is reached. Arguments
// split at commas outside nested parentheses. Every character scanned is
// counted as work: calls whose list is never closed scan to the end each.
bool MacroExpander::ReadArguments(std::string_view text, std::size_t& end,
                                  std::vector<std::string_view>& arguments, MacroExpansion& result) {
    const std::size_t open = end;
    int nesting = 0;
    std::size_t start = open + 1;
    const std::string unused;
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(') ++nesting;
        if (c == ')' && nesting-- == 0) {
            arguments.push_back(text.substr(start, i - start));
            end = i + 1;
            return Spend(i - open, unused, result);
        }
        if (c == ',' && nesting == 0) {
            arguments.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // No closing parenthesis: it was not an argument list.
    arguments.clear();
    return Spend(text.size() - open, unused, result);
}
