// Text expansion of gauge macros with bounded depth and output, so that
// macros which use each other many times over cannot blow up.
#include "emulator/panel/macro_expansion.h"

#include <algorithm>

#include "emulator/text/text_encoding.h"

namespace {

// Characters looked at, over all levels: macros that expand to little but
// use each other many times would otherwise take time without bound.
constexpr std::size_t kMaxExpansionWork = std::size_t{8} * 1024 * 1024;

bool IsMacroNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

class Expander {
public:
    Expander(const std::vector<GaugeMacro>& macros, MacroExpansion& result)
        : macros_(macros), result_(result) {}

    void Expand(std::string_view text, const std::vector<std::string>& arguments, int depth) {
        std::size_t i = 0;
        while (i < text.size()) {
            if (result_.text.size() > kMaxExpandedScript || ++work_ > kMaxExpansionWork) {
                result_.limited = true;
                return;
            }
            const char c = text[i];
            if (c != '@') {
                result_.text += (depth > 0 && (c == '\n' || c == '\r')) ? ' ' : c;
                ++i;
                continue;
            }
            std::size_t end = i + 1;
            while (end < text.size() && IsMacroNameChar(text[end])) ++end;
            const std::string_view name = text.substr(i + 1, end - i - 1);
            if (name.empty()) {
                result_.text += c;
                ++i;
                continue;
            }
            if (std::all_of(name.begin(), name.end(), [](char d) { return d >= '0' && d <= '9'; })) {
                // @1, @2: an argument of the macro being expanded.
                const std::size_t index = name.size() > 3 ? 0 : std::stoul(std::string(name));
                if (index >= 1 && index <= arguments.size())
                    result_.text += arguments[index - 1];
                else
                    result_.text.append(text.substr(i, end - i));
                i = end;
                continue;
            }
            const GaugeMacro* macro = Find(name);
            if (macro == nullptr) {
                if (std::find(result_.undefined.begin(), result_.undefined.end(), name) ==
                    result_.undefined.end()) {
                    result_.undefined.emplace_back(name);
                }
                result_.text.append(text.substr(i, end - i));
                i = end;
                continue;
            }
            std::vector<std::string> callArguments;
            if (end < text.size() && text[end] == '(') end = ReadArguments(text, end, callArguments);
            if (depth + 1 > kMaxMacroDepth) {
                result_.limited = true;
                result_.text.append(text.substr(i, end - i));
            } else {
                Expand(macro->body, callArguments, depth + 1);
                // Line ends of a call written over several lines are kept.
                if (depth == 0) {
                    const auto ends = std::count(text.begin() + static_cast<std::ptrdiff_t>(i),
                                                 text.begin() + static_cast<std::ptrdiff_t>(end), '\n');
                    result_.text.append(static_cast<std::size_t>(ends), '\n');
                }
            }
            i = end;
        }
    }

private:
    const GaugeMacro* Find(std::string_view name) const {
        for (const GaugeMacro& macro : macros_) {
            if (macro.name == name) return &macro;
        }
        return nullptr;
    }

    // Reads "(a, b)" from `open`; returns the position after ')'. Arguments
    // split at commas outside nested parentheses, blanks around them
    // trimmed: "@Watch(225, 00)" names window 00, not " 00".
    static std::size_t ReadArguments(std::string_view text, std::size_t open,
                                     std::vector<std::string>& arguments) {
        int nesting = 0;
        std::string current;
        for (std::size_t i = open + 1; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '(') ++nesting;
            if (c == ')' && nesting-- == 0) {
                arguments.emplace_back(TrimBlanks(current));
                return i + 1;
            }
            if (c == ',' && nesting == 0) {
                arguments.emplace_back(TrimBlanks(current));
                current.clear();
                continue;
            }
            current += (c == '\n' || c == '\r') ? ' ' : c;
        }
        // No closing parenthesis: it was not an argument list.
        arguments.clear();
        return open;
    }

    const std::vector<GaugeMacro>& macros_;
    MacroExpansion& result_;
    std::size_t work_ = 0;
};

}  // namespace

MacroExpansion ExpandMacros(std::string_view text, const std::vector<GaugeMacro>& macros) {
    MacroExpansion result;
    if (text.find('@') == std::string_view::npos) {
        result.text = std::string(text);
        return result;
    }
    Expander(macros, result).Expand(text, {}, 0);
    return result;
}
