// The script tokenizer (see script_tokenizer.h). It reads the bytes as they
// are: blanks split tokens, except inside a variable reference, a string
// literal or a comment, which run to their closing characters.
#include "emulator/script/script_tokenizer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

#include "emulator/text/text_encoding.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Walks the script, keeping the line count.
class Cursor {
public:
    Cursor(std::string_view text, int firstLine) : text_(text), line_(firstLine) {}

    bool AtEnd() const { return position_ >= text_.size(); }
    std::size_t Position() const { return position_; }
    int Line() const { return line_; }
    char Peek(std::size_t ahead = 0) const {
        return position_ + ahead < text_.size() ? text_[position_ + ahead] : '\0';
    }
    void Advance() {
        if (position_ >= text_.size()) return;
        if (text_[position_] == '\n') ++line_;
        ++position_;
    }
    void Advance(std::size_t count) {
        const std::size_t end = std::min(text_.size(), position_ + count);
        line_ += static_cast<int>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(position_),
                                             text_.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
        position_ = end;
    }
    std::string_view Slice(std::size_t from, std::size_t to) const {
        return text_.substr(from, to - from);
    }
    // Where the next `*)` is, or npos. Remembered, so that many unclosed
    // comments do not search the rest of the script again each.
    std::size_t CommentClose() {
        if (Stale(commentClose_)) commentClose_ = text_.find("*)", position_);
        return commentClose_;
    }
    // Where the next `)` or line end is, or npos; remembered likewise.
    std::size_t ReferenceStop() {
        if (Stale(referenceStop_)) {
            // A loop, not find_first_of, which searches its set of two for
            // every character.
            referenceStop_ = std::string_view::npos;
            for (std::size_t i = position_; i < text_.size(); ++i) {
                if (text_[i] == ')' || text_[i] == '\n') {
                    referenceStop_ = i;
                    break;
                }
            }
        }
        return referenceStop_;
    }

private:
    static constexpr std::size_t kUnknown = std::string_view::npos - 1;
    // A remembered position that lies behind the cursor must be sought again.
    bool Stale(std::size_t found) const {
        return found == kUnknown || (found != std::string_view::npos && found < position_);
    }
    std::string_view text_;
    std::size_t position_ = 0;
    int line_;
    std::size_t commentClose_ = kUnknown;
    std::size_t referenceStop_ = kUnknown;
};

// The variable reference that starts at the cursor, when one does: `(`, an
// optional `>`, letters, `:`, then a name (and an optional `, unit`) up to a
// `)` on the same line.
bool ReferenceEnd(Cursor& cursor, std::size_t& close) {
    if (cursor.Peek() != '(') return false;
    std::size_t i = cursor.Peek(1) == '>' ? 2 : 1;
    if (!IsLetter(cursor.Peek(i))) return false;
    while (IsLetter(cursor.Peek(i))) ++i;
    if (cursor.Peek(i) != ':') return false;
    const std::size_t found = cursor.ReferenceStop();
    if (found == std::string_view::npos || cursor.Slice(found, found + 1) != ")") return false;
    close = found;
    return true;
}

// Two characters compared, not a slice: asked at every character of a word.
bool CommentStarts(const Cursor& cursor) { return cursor.Peek() == '(' && cursor.Peek(1) == '*'; }

// Fills kind letters, module, name and unit from the text between the
// parentheses (the `>` already removed).
void ReadReference(std::string_view inside, ScriptToken& token) {
    const std::size_t colon = inside.find(':');
    std::string& kind = token.variableKind;
    kind.assign(inside.substr(0, colon));
    for (char& c : kind) c = UpperAsciiChar(c);
    std::string_view rest = inside.substr(colon + 1);
    if (kind.size() == 1 && kind[0] == 'C') {
        // C:module:name; without a second colon the module is left empty.
        const std::size_t second = rest.find(':');
        if (second != std::string_view::npos) {
            kind += ':';
            kind += Trim(rest.substr(0, second));
            rest = rest.substr(second + 1);
        }
    }
    const std::size_t comma = rest.find(',');
    token.name = Trim(rest.substr(0, comma));
    if (comma != std::string_view::npos) token.unit = Trim(rest.substr(comma + 1));
}

// A decimal number with an optional sign, fraction and exponent, or a
// hexadecimal integer `0x...`. Nothing else (no `inf`, no `nan`).
bool ReadNumber(std::string_view text, double& value) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        std::string_view hex = digits.substr(2);
        double result = 0.0;
        for (const char c : hex) {
            if (!IsHexDigit(c)) return false;
            const int digit = IsAsciiDigit(c) ? c - '0' : UpperAsciiChar(c) - 'A' + 10;
            result = result * 16.0 + static_cast<double>(digit);
        }
        value = negative ? -result : result;
        return true;
    }
    std::size_t i = 0;
    std::size_t mantissaDigits = 0;
    const auto skipDigits = [&] {
        while (i < digits.size() && IsAsciiDigit(digits[i])) {
            ++i;
            ++mantissaDigits;
        }
    };
    skipDigits();
    if (i < digits.size() && digits[i] == '.') {
        ++i;
        skipDigits();
    }
    if (mantissaDigits == 0) return false;
    if (i < digits.size() && (digits[i] == 'e' || digits[i] == 'E')) {
        ++i;
        if (i < digits.size() && (digits[i] == '-' || digits[i] == '+')) ++i;
        const std::size_t exponentStart = i;
        while (i < digits.size() && IsAsciiDigit(digits[i])) ++i;
        if (i == exponentStart) return false;
    }
    if (i != digits.size()) return false;
    double result = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
    // Out of range gives no value from from_chars: the number is then too
    // big (infinite) or too small (zero) for a double.
    if (error == std::errc::result_out_of_range) {
        const std::size_t exponentAt = digits.find_first_of("eE");
        const bool tiny = exponentAt != std::string_view::npos && exponentAt + 1 < digits.size() &&
                          digits[exponentAt + 1] == '-';
        result = tiny ? 0.0 : HUGE_VAL;
    } else if (error != std::errc() || end != digits.data() + digits.size()) {
        return false;
    }
    value = negative ? -result : result;
    return true;
}

// The words of `script` (runs between blanks): about its tokens, so that
// the list is allocated once rather than grown by copying, which costs most
// where allocation is slow (under Wine).
std::size_t CountWords(std::string_view script) {
    std::size_t words = 0;
    bool inWord = false;
    for (const char c : script) {
        const bool blank = IsBlank(c);
        words += !blank && !inWord ? 1u : 0u;
        inWord = !blank;
    }
    return words;
}

}  // namespace

std::vector<ScriptToken> TokenizeScript(std::string_view script, int firstLine) {
    std::vector<ScriptToken> tokens;
    tokens.reserve(CountWords(script));
    Cursor cursor(script, firstLine);
    while (!cursor.AtEnd()) {
        if (IsBlank(cursor.Peek())) {
            cursor.Advance();
            continue;
        }
        ScriptToken token;
        token.line = cursor.Line();
        const std::size_t start = cursor.Position();
        std::size_t close = 0;
        if (CommentStarts(cursor)) {
            const std::size_t end = cursor.CommentClose();
            if (end != std::string_view::npos) {
                cursor.Advance(end + 2 - start);
                continue;
            }
            // An unclosed comment is kept as a word, so that it is seen.
            cursor.Advance(2);
            token.text = "(*";
        } else if (ReferenceEnd(cursor, close)) {
            const bool write = cursor.Peek(1) == '>';
            token.kind = write ? ScriptTokenKind::Write : ScriptTokenKind::Read;
            token.text = cursor.Slice(start, close + 1);
            ReadReference(cursor.Slice(start + (write ? 2 : 1), close), token);
            cursor.Advance(close + 1 - start);
        } else if (cursor.Peek() == '\'') {
            const std::size_t end = script.find('\'', start + 1);
            if (end != std::string_view::npos) {
                token.kind = ScriptTokenKind::String;
                token.content = cursor.Slice(start + 1, end);
                token.text = cursor.Slice(start, end + 1);
                cursor.Advance(end + 1 - start);
            } else {
                // An unclosed quote: the rest of the word, as a word.
                while (!cursor.AtEnd() && !IsBlank(cursor.Peek())) cursor.Advance();
                token.text = cursor.Slice(start, cursor.Position());
            }
        } else {
            // A word or number runs to a blank, or to a reference or comment
            // written against it: "%((L:x))%" reads as "%(", "(L:x)", ")%".
            cursor.Advance();
            while (!cursor.AtEnd() && !IsBlank(cursor.Peek()) &&
                   (cursor.Peek() != '(' || (!CommentStarts(cursor) && !ReferenceEnd(cursor, close)))) {
                cursor.Advance();
            }
            token.text = cursor.Slice(start, cursor.Position());
            if (ReadNumber(token.text, token.number)) token.kind = ScriptTokenKind::Number;
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

const char* ScriptTokenKindName(ScriptTokenKind kind) {
    switch (kind) {
    case ScriptTokenKind::Number: return "number";
    case ScriptTokenKind::String: return "string";
    case ScriptTokenKind::Read: return "read";
    case ScriptTokenKind::Write: return "write";
    case ScriptTokenKind::Word: return "word";
    }
    return "word";
}
