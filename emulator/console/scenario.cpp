// Parser of the scenario language (see scenario.h): one command a line,
// checked as a whole before anything runs, so that a scenario that stops on
// its tenth line does not first run nine.
#include "emulator/console/scenario.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

// A token keeps its quoting, so a quoted "=" or "null" stays text and is never taken for the bare
// keyword.
struct Token {
    std::string text;
    bool quoted;
};

// The state a line's meaning depends on: which windows exist and whether
// updates run at that point of the scenario.
struct ParseContext {
    // Filled only by window lines that parse, so a later show or hide of a window whose window
    // line failed is reported too.
    std::map<std::uint32_t, int> windowsAdded;  // identifier -> line that added it
    // Scenario lines are numbered from 1, so 0 can mean stopped.
    int updatesStartedAt = 0;                   // line of the running `updates start`, 0 if stopped
};

// No line feed here, because ParseScenario has already split at it. The CR of a CRLF line ending
// is skipped as a blank.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// The cast to unsigned char keeps bytes above 0x7F from reaching the ctype functions as negative
// values; IsLetter does the same.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Splits a line into tokens: words, "quoted text" and `=`; stops at a `#`
// outside quotes. Fills `commandText` with the line without its comment.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& commandText,
              std::string& error) {
    std::size_t i = 0;
    std::size_t end = 0;  // end of the last token, for the command text
    while (i < line.size()) {
        const char c = line[i];
        if (IsBlank(c)) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // Quoted text has no escapes: it runs to the next quote, and a # inside it is kept.
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string::npos) {
                error = "unterminated quoted text: expected a closing \"";
                return false;
            }
            tokens.push_back(Token{line.substr(i + 1, close - i - 1), true});
            i = close + 1;
            end = i;
        } else if (c == '=') {
            tokens.push_back(Token{"=", false});
            end = ++i;
        } else {
            const std::size_t start = i;
            // A word also ends at a quote or =, so x=1 gives three tokens, and a"b" gives a word
            // and a quoted text.
            while (i < line.size() && !IsBlank(line[i]) && line[i] != '#' && line[i] != '"' &&
                   line[i] != '=') {
                ++i;
            }
            tokens.push_back(Token{line.substr(start, i - start), false});
            end = i;
        }
    }
    // The command text runs from the first non-blank to the end of the last token, which drops
    // trailing blanks and the comment: "  set x = 1  # c" gives "set x = 1".
    std::size_t start = 0;
    while (start < end && IsBlank(line[start])) ++start;
    commandText = line.substr(start, end - start);
    return true;
}

// What stands at `index`: "word", the quoted text "...", or the line's end.
std::string Describe(const std::vector<Token>& tokens, std::size_t index) {
    // Error wording for the token at index. Past the last token, it names the end of the line,
    // which is what the callers report for a missing argument.
    if (index >= tokens.size()) return "the end of the line";
    if (tokens[index].quoted) return "the quoted text \"" + tokens[index].text + "\"";
    return "\"" + tokens[index].text + "\"";
}

std::string Found(const std::vector<Token>& tokens, std::size_t index) {
    return "found " + Describe(tokens, index);
}

// A name starts with a letter or _, then continues with letters, digits, _, : or the dot.
// A:FOO.BAR passes, while 2X and quoted names do not.
bool IsVariableName(const Token& token) {
    if (token.quoted || token.text.empty()) return false;
    const char first = token.text[0];
    if (!IsLetter(first) && first != '_') return false;
    for (const char c : token.text) {
        if (!IsLetter(c) && !IsDigit(c) && c != '_' && c != ':' && c != '.') return false;
    }
    return true;
}

// Empty text is not all digits, so an empty number part fails wherever digits are required.
bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (!IsDigit(c)) return false;
    }
    return true;
}

bool ParseWindowIdentifier(const Token& token, std::uint32_t& identifier) {
    // At most ten digits keeps strtoull in range, and the bound below then rejects 4294967296.
    // Leading zeros count toward the ten.
    if (token.quoted || !AllDigits(token.text) || token.text.size() > 10) return false;
    const unsigned long long value = std::strtoull(token.text.c_str(), nullptr, 10);
    if (value > 0xFFFFFFFFull) return false;
    identifier = static_cast<std::uint32_t>(value);
    return true;
}

// Splits "1.5s" into "1.5" and "s"; an `e` followed by a digit or sign stays
// in the number as its exponent.
void SplitNumberAndUnit(const std::string& text, std::string& number, std::string& unit) {
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // 1.5s gives 1.5 and s, and 2e3ms gives 2e3 and ms. But 1ex gives 1 and ex, and 300 gives
        // an empty unit.
        const bool exponent = (c == 'e' || c == 'E') && i + 1 < text.size() &&
                              (IsDigit(text[i + 1]) || text[i + 1] == '+' || text[i + 1] == '-');
        if (IsLetter(c) && !exponent) break;
        ++i;
    }
    number = text.substr(0, i);
    unit = text.substr(i);
}

// Parses one tokenized line into command_, reading and updating the ParseContext that carries
// window and update state from earlier lines. All three references must outlive it, and the token
// list must not be empty.
class LineParser {
public:
    LineParser(const std::vector<Token>& tokens, ParseContext& context, ScenarioCommand& command)
        : tokens_(tokens), context_(context), command_(command) {}

    // Fills the command; on a fault returns false with `error` set.
    bool Parse(std::string& error) {
        // tokens_[0] exists because ParseScenario skips lines with no tokens.
        const std::string& verb = tokens_[0].text;
        if (tokens_[0].quoted) return Fail(error, "expected a command, " + Found(tokens_, 0));
        if (verb == "parameter") return ParseParameter(error);
        if (verb == "set") return ParseAssignment(error, CommandKind::SetVariable);
        if (verb == "expect") return ParseAssignment(error, CommandKind::Expect);
        if (verb == "window") return ParseWindow(error);
        if (verb == "show") return ParseShowHide(error, CommandKind::ShowWindow);
        if (verb == "hide") return ParseShowHide(error, CommandKind::HideWindow);
        if (verb == "updates") return ParseUpdates(error);
        if (verb == "wait") return ParseWait(error);
        return Fail(error, "unknown command \"" + verb +
                               "\": expected parameter, set, window, show, hide, updates, "
                               "wait or expect");
    }

private:
    static bool Fail(std::string& error, const std::string& message) {
        error = message;
        return false;
    }

    // expectedTokens is the number of tokens the command uses; the first token beyond them is
    // reported.
    bool Done(std::string& error, std::size_t expectedTokens) const {
        if (tokens_.size() <= expectedTokens) return true;
        return Fail(error, "expected the end of the line, " + Found(tokens_, expectedTokens));
    }

    bool ParseParameter(std::string& error) {
        // A bare null clears the text, while a quoted "null" sets it to those four letters.
        if (tokens_.size() < 2 || (!tokens_[1].quoted && tokens_[1].text != "null")) {
            return Fail(error, "expected a quoted text (\"3\", \"\") or null after \"parameter\", " +
                                   Found(tokens_, 1));
        }
        if (tokens_[1].quoted) {
            command_.kind = CommandKind::SetParameterText;
            command_.parameterText = tokens_[1].text;
        } else {
            command_.kind = CommandKind::ClearParameterText;
        }
        return Done(error, 2);
    }

    // set NAME = VALUE, expect NAME = VALUE
    bool ParseAssignment(std::string& error, CommandKind kind) {
        const std::string& verb = tokens_[0].text;
        command_.kind = kind;
        if (tokens_.size() < 2 || !IsVariableName(tokens_[1])) {
            return Fail(error, "expected a variable name after \"" + verb + "\", " + Found(tokens_, 1));
        }
        command_.name = tokens_[1].text;
        // A quoted "=" counts as text, not as the separator.
        if (tokens_.size() < 3 || tokens_[2].quoted || tokens_[2].text != "=") {
            return Fail(error, "expected \"=\" after the variable name, " + Found(tokens_, 2));
        }
        // set A:X = 0.5 fills the name and the value. ParseScenarioNumber also accepts nan and inf
        // here.
        if (tokens_.size() < 4 || tokens_[3].quoted ||
            !ParseScenarioNumber(tokens_[3].text, command_.value)) {
            return Fail(error, "expected a number (1, 0.5, -3, nan) after \"=\", " + Found(tokens_, 3));
        }
        return Done(error, 4);
    }

    bool ParseWindow(std::string& error) {
        command_.kind = CommandKind::AddWindow;
        if (tokens_.size() < 2 || !ParseWindowIdentifier(tokens_[1], command_.window)) {
            return Fail(error, "expected a window identifier (0 to 4294967295) after \"window\", " +
                                   Found(tokens_, 1));
        }
        const auto added = context_.windowsAdded.find(command_.window);
        if (added != context_.windowsAdded.end()) {
            return Fail(error, "window " + std::to_string(command_.window) + " is already added (line " +
                                   std::to_string(added->second) +
                                   "): expected show or hide to change it");
        }
        // The shown or hidden word is optional; without it, shown keeps the command's default.
        if (tokens_.size() >= 3) {
            if (tokens_[2].quoted || (tokens_[2].text != "shown" && tokens_[2].text != "hidden")) {
                return Fail(error, "expected \"shown\" or \"hidden\" after the window identifier, " +
                                       Found(tokens_, 2));
            }
            command_.shown = tokens_[2].text == "shown";
        }
        if (!Done(error, 3)) return false;
        // Recorded only once the whole line has checked out, together with this line's number for
        // later duplicate messages.
        context_.windowsAdded[command_.window] = command_.line;
        return true;
    }

    bool ParseShowHide(std::string& error, CommandKind kind) {
        const std::string& verb = tokens_[0].text;
        command_.kind = kind;
        if (tokens_.size() < 2 || !ParseWindowIdentifier(tokens_[1], command_.window)) {
            return Fail(error, "expected a window identifier (0 to 4294967295) after \"" + verb +
                                   "\", " + Found(tokens_, 1));
        }
        // This checks the order in the file, not timing: a window line anywhere earlier counts.
        if (context_.windowsAdded.count(command_.window) == 0) {
            const std::string id = std::to_string(command_.window);
            return Fail(error, "window " + id + " is not added: expected \"window " + id +
                                   "\" on an earlier line");
        }
        return Done(error, 2);
    }

    bool ParseUpdates(std::string& error) {
        if (tokens_.size() < 2 || tokens_[1].quoted ||
            (tokens_[1].text != "start" && tokens_[1].text != "stop")) {
            return Fail(error, "expected \"start\" or \"stop\" after \"updates\", " + Found(tokens_, 1));
        }
        if (tokens_[1].text == "stop") {
            command_.kind = CommandKind::StopUpdates;
            if (context_.updatesStartedAt == 0) {
                return Fail(error,
                            "the updates are not running here: expected \"updates start\" "
                            "before \"updates stop\"");
            }
            if (!Done(error, 2)) return false;
            // The context changes only once the line is known to be good, so a faulty stop line
            // leaves the updates running for the lines after it.
            context_.updatesStartedAt = 0;
            return true;
        }
        command_.kind = CommandKind::StartUpdates;
        if (context_.updatesStartedAt != 0) {
            return Fail(error, "the updates already run (started on line " +
                                   std::to_string(context_.updatesStartedAt) +
                                   "): expected \"updates stop\" first");
        }
        // Without a rate, the command's rate stays at its default.
        if (tokens_.size() >= 3 && !ParseRate(tokens_[2], command_.rate)) {
            return Fail(error, "expected a rate such as 18/s (above 0, at most 1000) after \"start\", " +
                                   Found(tokens_, 2));
        }
        if (!Done(error, 3)) return false;
        // Marks the updates as running from this line, for the stop and wait checks on later
        // lines.
        context_.updatesStartedAt = command_.line;
        return true;
    }

    // 18/s gives 18, while /s alone is too short. nan fails both comparisons, and inf exceeds
    // kMaxUpdateRate.
    static bool ParseRate(const Token& token, double& rate) {
        const std::string suffix = "/s";
        if (token.quoted || token.text.size() <= suffix.size() ||
            token.text.compare(token.text.size() - suffix.size(), suffix.size(), suffix) != 0) {
            return false;
        }
        const std::string number = token.text.substr(0, token.text.size() - suffix.size());
        return ParseScenarioNumber(number, rate) && rate > 0.0 && rate <= kMaxUpdateRate;
    }

    bool ParseWait(std::string& error) {
        const std::string expected =
            "expected a time (1.5s, 300ms) or a number of updates (12 updates) after \"wait\", ";
        if (tokens_.size() < 2 || tokens_[1].quoted) return Fail(error, expected + Found(tokens_, 1));
        std::string number;
        std::string unit;
        SplitNumberAndUnit(tokens_[1].text, number, unit);
        std::size_t used = 2;
        // A number with no unit may take its unit from the next token: wait 1.5 s uses three
        // tokens, and wait 1.5s uses two.
        if (unit.empty() && tokens_.size() >= 3 && !tokens_[2].quoted) {
            unit = tokens_[2].text;
            used = 3;
        }
        if (unit == "s" || unit == "ms") {
            double amount = 0.0;
            // !(amount > 0.0) also rejects nan. 1e999 passes the grammar, but strtod turns it into
            // HUGE_VAL, which isinf catches.
            if (!ParseScenarioNumber(number, amount) || !(amount > 0.0) || std::isinf(amount)) {
                return Fail(error, expected + Found(tokens_, 1));
            }
            command_.kind = CommandKind::WaitTime;
            // 300ms gives 0.3 seconds.
            command_.seconds = unit == "s" ? amount : amount / 1000.0;
            return Done(error, used);
        }
        if (unit == "updates" || unit == "update") {
            command_.kind = CommandKind::WaitUpdates;
            // At most nine digits keeps atol within a 32-bit long. 0 updates is rejected, and the
            // number must be plain digits, so 1.5 updates fails.
            if (!AllDigits(number) || number.size() > 9 || std::atol(number.c_str()) < 1) {
                return Fail(error, expected + Found(tokens_, 1));
            }
            // A wait for updates while none run would never end, so the context lets it be refused
            // before anything runs.
            if (context_.updatesStartedAt == 0) {
                return Fail(error,
                            "the updates are stopped here, so this wait would never end: "
                            "expected \"updates start\" on an earlier line, or a time");
            }
            command_.updates = std::atol(number.c_str());
            return Done(error, used);
        }
        return Fail(error, expected + Found(tokens_, 1));
    }

    const std::vector<Token>& tokens_;
    ParseContext& context_;
    ScenarioCommand& command_;
};

}  // namespace

bool ParseScenarioNumber(const std::string& token, double& value) {
    // The words nan, inf, +inf and -inf must match exactly. -nan and NaN fall through to the
    // grammar and fail there.
    if (token == "nan") {
        value = std::nan("");
        return true;
    }
    if (token == "inf" || token == "+inf" || token == "-inf") {
        value = token[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    // sign? digits [. digits] | . digits, then (e|E) sign? digits
    std::size_t i = 0;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    const auto skipDigits = [&token, &i]() {
        const std::size_t first = i;
        while (i < token.size() && IsDigit(token[i])) ++i;
        return i - first;
    };
    std::size_t digits = skipDigits();
    if (i < token.size() && token[i] == '.') {
        ++i;
        digits += skipDigits();
    }
    // At least one digit is needed on one side of the point or the other: .5 and 5. pass, while a
    // lone point or sign fails.
    if (digits == 0) return false;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
        // An exponent needs digits, so 1e and 1e+ fail.
        if (skipDigits() == 0) return false;
    }
    // Any text left over rejects the token, so 1.5s fails here and units must be split off first.
    if (i != token.size()) return false;
    // strtod runs only on text the grammar has accepted, and an overflow becomes HUGE_VAL.
    value = std::strtod(token.c_str(), nullptr);
    return true;
}

ParsedScenario ParseScenario(const std::string& text) {
    ParsedScenario parsed;
    ParseContext context;
    std::size_t start = 0;
    int lineNumber = 0;
    // The <= makes the text after the last line feed a line even when it is empty. Empty text is
    // one empty line, and a final line feed adds one; both are skipped as having no tokens.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        ++lineNumber;
        // After the last line, start goes past the text's size, which ends the loop.
        start = end + 1;

        std::vector<Token> tokens;
        ScenarioCommand command;
        command.line = lineNumber;
        std::string error;
        // A faulty line is recorded and skipped, and parsing goes on, so one run reports every
        // fault in the file.
        if (!Tokenize(line, tokens, command.text, error)) {
            parsed.errors.push_back(ScenarioError{lineNumber, error});
            continue;
        }
        if (tokens.empty()) continue;
        LineParser parser(tokens, context, command);
        if (parser.Parse(error)) {
            // Each command keeps its line number and text for the timeline and the messages.
            parsed.commands.push_back(command);
        } else {
            parsed.errors.push_back(ScenarioError{lineNumber, error});
        }
    }
    return parsed;
}

std::string FormatScenarioError(const std::string& fileName, const ScenarioError& error) {
    return fileName + ":" + std::to_string(error.line) + ": " + error.message;
}
