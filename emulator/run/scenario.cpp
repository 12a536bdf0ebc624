// Parser of the scenario language (see scenario.h): one command a line,
// checked as a whole before anything runs, so that a scenario that stops on
// its tenth line does not first run nine.
#include "emulator/run/scenario.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

#include "emulator/text/text_encoding.h"
#include "emulator/text/user_text.h"

namespace {

// `quoted` keeps a quoted "=" or "set" apart from the keyword; `text` holds quoted text without
// its quotes.
struct Token {
    std::string text;
    bool quoted;
};

// The state a line's meaning depends on: which windows exist and whether
// updates run at that point of the scenario.
struct ParseContext {
    // Only windows added by number are recorded; windows named after a `panel` line are resolved
    // from the panel and never enter this map.
    std::map<std::uint32_t, int> windowsAdded;  // identifier -> line that added it
    int updatesStartedAt = 0;                   // line of the running `updates start`, 0 if stopped
    int panelLine = 0;                          // line of the `panel` command, 0 if none
    // Once set, `gauges` and `panel` lines are refused from then on.
    bool moduleStarted = false;                 // a wait or expect came
    std::vector<std::string> gaugeFolders;      // `gauges` lines so far
};

// Newline is absent because ParseScenario already splits lines at '\n'; '\r' is present so CRLF
// line ends leave no stray token.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// The cast keeps bytes above 127 (UTF-8 text) from reaching std::isalpha as negative values, which
// the C library does not allow.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// A bound as the messages write it: 3600, 0.5.
std::string FormatBound(double value) {
    char text[32];
    // %g writes 3600 and 0.5 without trailing zeros; a failed snprintf yields an empty string.
    const int length = std::snprintf(text, sizeof text, "%g", value);
    return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

// Splits a line into tokens: words, "quoted text" and `=`; stops at a `#`
// outside quotes. Fills `commandText` with the line without its comment.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& commandText,
              std::string& error) {
    // Tokens need no blanks between them. For example, `set x=1 # note` gives set, x, =, 1 with
    // commandText "set x=1", and `a"b"` gives the word a and the quoted b. Quotes have no escape:
    // the text runs to the next quote.
    std::size_t i = 0;
    // `end` moves only past tokens, so trailing blanks and the comment fall out of commandText.
    std::size_t end = 0;  // end of the last token, for the command text
    while (i < line.size()) {
        const char c = line[i];
        if (IsBlank(c)) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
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
            while (i < line.size() && !IsBlank(line[i]) && line[i] != '#' && line[i] != '"' &&
                   line[i] != '=') {
                ++i;
            }
            tokens.push_back(Token{line.substr(start, i - start), false});
            end = i;
        }
    }
    // With no token, `end` stays 0 and commandText is empty.
    std::size_t start = 0;
    while (start < end && IsBlank(line[start])) ++start;
    commandText = line.substr(start, end - start);
    return true;
}

// What stands at `index`: "word", the quoted text "...", or the line's end.
std::string Describe(const std::vector<Token>& tokens, std::size_t index) {
    if (index >= tokens.size()) return "the end of the line";
    if (tokens[index].quoted) return "the quoted text \"" + tokens[index].text + "\"";
    return "\"" + tokens[index].text + "\"";
}

std::string Found(const std::vector<Token>& tokens, std::size_t index) {
    return "found " + Describe(tokens, index);
}

// The name must start with a letter or underscore and may then hold letters, digits, '_', ':' and
// '.', so "L:window_id_00" passes. A quoted token never does; `set` accepts quoted names through
// IsQuotedOtherKind instead.
bool IsVariableName(const Token& token) {
    if (token.quoted || token.text.empty()) return false;
    const char first = token.text[0];
    if (!IsLetter(first) && first != '_') return false;
    for (const char c : token.text) {
        if (!IsLetter(c) && !IsAsciiDigit(c) && c != '_' && c != ':' && c != '.') return false;
    }
    return true;
}

// `set "A:NAV1 OBS" = 90`: a variable of another kind than L:, for the
// gauges' scripts, whose name may hold blanks.
// A:NAME, "A:NAV1 OBS", C:module:name: a variable of another kind than L:,
// which only the gauges' scripts read.
bool IsOtherKindName(const std::string& name) {
    // The name needs letters before its first colon and something after it. "A:NAV1 OBS" and
    // "LVAR:x" pass; "L:x", "l:x", ":x" and "A:" do not.
    const std::size_t colon = name.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == name.size()) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        if (!IsLetter(name[i])) return false;
    }
    return !(colon == 1 && (name[0] == 'L' || name[0] == 'l'));
}

bool IsQuotedOtherKind(CommandKind kind, const Token& token) {
    // Only `set` takes a quoted name, and only of another kind, so `expect "A:X" = 1` is refused.
    return kind == CommandKind::SetVariable && token.quoted && IsOtherKindName(token.text);
}

bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (!IsAsciiDigit(c)) return false;
    }
    return true;
}

// A whole number from 1 or 0 to `maximum`, digits only.
bool ParseBoundedCount(const Token& token, std::int64_t minimum, std::int64_t maximum,
                       std::int64_t& value) {
    // The twelve-digit cap keeps strtoll within range before the bounds are checked. Signs are
    // refused by AllDigits, while leading zeros pass, so "007" is 7.
    if (token.quoted || !AllDigits(token.text) || token.text.size() > 12) return false;
    const long long parsed = std::strtoll(token.text.c_str(), nullptr, 10);
    if (parsed < minimum || parsed > maximum) return false;
    value = parsed;
    return true;
}

bool ParseWindowIdentifier(const Token& token, std::uint32_t& identifier) {
    std::int64_t value = 0;
    if (!ParseBoundedCount(token, 0, kMaxWindowIdentifier, value)) return false;
    identifier = static_cast<std::uint32_t>(value);
    return true;
}

// Built when a message needs it: a static string could throw before main.
std::string WindowIdentifierBound() {
    return "a window identifier (0 to " + std::to_string(kMaxWindowIdentifier) +
           "; the module keeps the low 16 bits of larger ones)";
}

// "L:window_id_00" is the XML scripts' way to write window_id_00; other kinds
// of variable (A:, E:, ...) are not named variables.
bool StripVariablePrefix(std::string& name) {
    // "window_id_00" stays as it is, and "L:window_id_00" or "l:window_id_00" becomes
    // "window_id_00". "A:X", "L:" and "L:a:b" return false.
    const std::size_t colon = name.find(':');
    if (colon == std::string::npos) return true;
    if (colon != 1 || (name[0] != 'L' && name[0] != 'l')) return false;
    name.erase(0, 2);
    return !name.empty() && name.find(':') == std::string::npos;
}

// Splits "1.5s" into "1.5" and "s"; an `e` followed by a digit or sign stays
// in the number as its exponent.
void SplitNumberAndUnit(const std::string& text, std::string& number, std::string& unit) {
    // "1.5s" gives "1.5" and "s", "300ms" gives "300" and "ms", "1e3ms" gives "1e3" and "ms", and
    // "12" gives an empty unit. Only a letter ends the number; other characters stay in it for
    // ParseScenarioNumber to refuse.
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const bool exponent = (c == 'e' || c == 'E') && i + 1 < text.size() &&
                              (IsAsciiDigit(text[i + 1]) || text[i + 1] == '+' || text[i + 1] == '-');
        if (IsLetter(c) && !exponent) break;
        ++i;
    }
    number = text.substr(0, i);
    unit = text.substr(i);
}

// One parser serves one line: it fills `command` and may update the context shared with later
// lines. The window, panel and updates parsers change the context only after Done accepts the
// whole line.
class LineParser {
public:
    LineParser(const std::vector<Token>& tokens, ParseContext& context, ScenarioCommand& command)
        : tokens_(tokens), context_(context), command_(command) {}

    // Fills the command; on a fault returns false with `error` set.
    bool Parse(std::string& error) {
        // ParseScenario never calls Parse with no tokens, so index 0 exists.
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
        if (verb == "reload") {
            command_.kind = CommandKind::Reload;
            return Done(error, 1);
        }
        if (verb == "service") return ParseService(error);
        if (verb == "gauges" || verb == "panel") return ParsePanelLine(error);
        return Fail(error, "unknown command \"" + verb +
                               "\": expected parameter, set, window, show, hide, updates, "
                               "wait, expect, reload, service, gauges or panel");
    }

private:
    static bool Fail(std::string& error, const std::string& message) {
        error = message;
        return false;
    }

    bool Done(std::string& error, std::size_t expectedTokens) const {
        // `expectedTokens` is how many tokens the command used. Any more is an error that names
        // the first extra token.
        if (tokens_.size() <= expectedTokens) return true;
        return Fail(error, "expected the end of the line, " + Found(tokens_, expectedTokens));
    }

    bool ParseParameter(std::string& error) {
        // An unquoted null clears the text, while a quoted "null" sets the four-byte text null.
        // The length check reads the token in either case.
        if (tokens_.size() < 2 || (!tokens_[1].quoted && tokens_[1].text != "null")) {
            return Fail(error, "expected a quoted text (\"3\", \"\") or null after \"parameter\", " +
                                   Found(tokens_, 1));
        }
        if (tokens_[1].text.size() > kMaxParameterTextLength) {
            return Fail(error, "expected a parameter text of at most " +
                                   std::to_string(kMaxParameterTextLength) + " bytes, found " +
                                   std::to_string(tokens_[1].text.size()));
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
        // `expect` marks the module as started before its name is checked.
        if (kind == CommandKind::Expect) context_.moduleStarted = true;
        command_.kind = kind;
        if (tokens_.size() < 2 || !(IsVariableName(tokens_[1]) || IsQuotedOtherKind(kind, tokens_[1]))) {
            return Fail(error, "expected a variable name after \"" + verb + "\", " + Found(tokens_, 1));
        }
        command_.name = tokens_[1].text;
        // `set` also gives the gauges' scripts variables of other kinds; the
        // module itself reads and writes only L: variables, which `expect` checks.
        const bool otherKind = kind == CommandKind::SetVariable && IsOtherKindName(command_.name);
        if (!otherKind && !StripVariablePrefix(command_.name)) {
            return Fail(error,
                        kind == CommandKind::SetVariable
                            ? "expected a variable name (NAME, L:NAME, or another kind such as A:NAME) "
                              "after \"set\", " +
                                  Found(tokens_, 1)
                            : "expected a named variable (NAME or L:NAME) after \"" + verb + "\", " +
                                  Found(tokens_, 1) + ": expect reads L: variables only");
        }
        // The length is checked after stripping, so the "L:" prefix does not count toward
        // kMaxNameLength.
        if (command_.name.size() > kMaxNameLength) {
            return Fail(error, "expected a variable name of at most " + std::to_string(kMaxNameLength) +
                                   " bytes, found " + std::to_string(command_.name.size()));
        }
        if (tokens_.size() < 3 || tokens_[2].quoted || tokens_[2].text != "=") {
            return Fail(error, "expected \"=\" after the variable name, " + Found(tokens_, 2));
        }
        if (tokens_.size() < 4 || tokens_[3].quoted ||
            !ParseScenarioNumber(tokens_[3].text, command_.value)) {
            return Fail(error,
                        "expected a number (1, 0.5, -3, nan, inf) after \"=\", " + Found(tokens_, 3));
        }
        // `within` is optional; without it, Done(4) refuses any fifth token.
        if (kind == CommandKind::Expect && tokens_.size() > 4 && !tokens_[4].quoted &&
            tokens_[4].text == "within") {
            return ParseWithin(error);
        }
        return Done(error, 4);
    }

    // expect NAME = VALUE within N updates
    bool ParseWithin(std::string& error) {
        const std::string expected = "expected a number of updates (1 to " +
                                     std::to_string(kMaxWaitUpdates) +
                                     ") after \"within\", such as \"within 12 updates\", ";
        // The token at index 5 is the count and the one at index 6 is "updates"; the singular
        // "update" is accepted too.
        if (tokens_.size() < 6 || !ParseBoundedCount(tokens_[5], 1, kMaxWaitUpdates, command_.updates)) {
            return Fail(error, expected + Found(tokens_, 5));
        }
        if (tokens_.size() < 7 || tokens_[6].quoted ||
            (tokens_[6].text != "updates" && tokens_[6].text != "update")) {
            return Fail(error, "expected \"updates\" after the number, " + Found(tokens_, 6));
        }
        // Whether updates run is known while parsing, from the context built by the earlier lines.
        if (!RequireUpdatesRunning(error)) return false;
        return Done(error, 7);
    }

    bool RequireUpdatesRunning(std::string& error) const {
        if (context_.updatesStartedAt != 0) return true;
        return Fail(error,
                    "the updates are stopped here, so no update would come: expected "
                    "\"updates start\" on an earlier line");
    }

    bool ParseService(std::string& error) {
        command_.kind = CommandKind::SendService;
        std::int64_t code = 0;
        if (tokens_.size() < 2 || !ParseBoundedCount(tokens_[1], 0, kMaxServiceCode, code)) {
            return Fail(error, "expected a service code (0 to " + std::to_string(kMaxServiceCode) +
                                   ") after \"service\", " + Found(tokens_, 1));
        }
        command_.serviceCode = static_cast<std::int32_t>(code);
        return Done(error, 2);
    }

    bool ParseWindow(std::string& error) {
        command_.kind = CommandKind::AddWindow;
        const bool named = NamedPanelWindow();
        // A named window leaves command_.window unset and skips the duplicate check below. A
        // numbered one such as `window 10002 hidden` must be new: a second `window 10002` fails
        // and names the line that added it.
        if (!named && (tokens_.size() < 2 || !ParseWindowIdentifier(tokens_[1], command_.window))) {
            return Fail(error, "expected " + WindowIdentifierBound() + " after \"window\", " +
                                   Found(tokens_, 1));
        }
        const auto added = context_.windowsAdded.find(command_.window);
        if (!named && added != context_.windowsAdded.end()) {
            return Fail(error, "window " + std::to_string(command_.window) + " is already added (line " +
                                   std::to_string(added->second) +
                                   "): expected show or hide to change it");
        }
        if (tokens_.size() >= 3) {
            if (tokens_[2].quoted || (tokens_[2].text != "shown" && tokens_[2].text != "hidden")) {
                return Fail(error, "expected \"shown\" or \"hidden\" after the window identifier, " +
                                       Found(tokens_, 2));
            }
            command_.shown = tokens_[2].text == "shown";
        }
        if (!Done(error, 3)) return false;
        // Recording only after Done means a malformed line does not block a correct `window` line
        // later.
        if (!named) context_.windowsAdded[command_.window] = command_.line;
        return true;
    }

    bool ParseShowHide(std::string& error, CommandKind kind) {
        const std::string& verb = tokens_[0].text;
        command_.kind = kind;
        if (NamedPanelWindow()) return Done(error, 2);
        if (tokens_.size() < 2 || !ParseWindowIdentifier(tokens_[1], command_.window)) {
            return Fail(error, "expected " + WindowIdentifierBound() + " after \"" + verb + "\", " +
                                   Found(tokens_, 1));
        }
        // After a `panel` line, a number not added here is left for the panel to supply when the
        // scenario runs. Without a panel it must have been added by an earlier `window` line.
        if (context_.windowsAdded.count(command_.window) == 0 && context_.panelLine != 0) {
            command_.windowFromPanel = true;  // the panel must have it
            return Done(error, 2);
        }
        if (context_.windowsAdded.count(command_.window) == 0) {
            const std::string id = std::to_string(command_.window);
            return Fail(error, "window " + id + " is not added: expected \"window " + id +
                                   "\" on an earlier line");
        }
        return Done(error, 2);
    }

    // After a `panel` line, a window may be named by its ident or its quoted
    // title; the panel, read later, says which window that is.
    bool NamedPanelWindow() {
        if (context_.panelLine == 0 || tokens_.size() < 2) return false;
        std::uint32_t number = 0;
        // An unquoted token that reads as a window identifier stays a number, while a quoted one
        // is always a title. For example, `show 225` uses identifier 225, and `show "225"` looks
        // for a window titled 225.
        if (!tokens_[1].quoted && ParseWindowIdentifier(tokens_[1], number)) return false;
        command_.windowName = tokens_[1].text;
        command_.windowNameQuoted = tokens_[1].quoted;
        command_.windowFromPanel = true;
        return true;
    }

    // gauges "DIR", panel "PATH": set-up lines, gauge folders before the panel.
    bool ParsePanelLine(std::string& error) {
        const std::string& verb = tokens_[0].text;
        const bool isPanel = verb == "panel";
        command_.kind = isPanel ? CommandKind::LoadPanel : CommandKind::GaugeFolder;
        // The path must be quoted and not empty, so a bare word or "" is refused.
        if (tokens_.size() < 2 || !tokens_[1].quoted || tokens_[1].text.empty()) {
            return Fail(error, std::string("expected a quoted path (\"") +
                                   (isPanel ? "panel.cfg" : "Gauges") + "\") after \"" + verb + "\", " +
                                   Found(tokens_, 1));
        }
        // After a panel, both another panel and any further gauge folder are refused.
        if (context_.panelLine != 0) {
            return Fail(error, isPanel
                                   ? "a panel is already given (line " +
                                         std::to_string(context_.panelLine) + "): one panel a scenario"
                                   : "gauge folders come before the panel (line " +
                                         std::to_string(context_.panelLine) + ")");
        }
        if (context_.moduleStarted) {
            return Fail(error, "\"" + verb +
                                   "\" describes the panel as it loads: expected it "
                                   "before the first wait or expect");
        }
        command_.path = tokens_[1].text;
        if (!Done(error, 2)) return false;
        // The panel command takes a copy of the folders given so far. For example, `gauges "A"`,
        // `gauges "B"`, `panel "p.cfg"` gives the panel command A and B.
        if (isPanel) {
            command_.gaugeFolders = context_.gaugeFolders;
            context_.panelLine = command_.line;
        } else {
            context_.gaugeFolders.push_back(command_.path);
        }
        return true;
    }

    bool ParseUpdates(std::string& error) {
        if (tokens_.size() < 2 || tokens_[1].quoted ||
            (tokens_[1].text != "start" && tokens_[1].text != "stop")) {
            return Fail(error, "expected \"start\" or \"stop\" after \"updates\", " + Found(tokens_, 1));
        }
        // `start` and `stop` must alternate; the context holds the line of the running start, or
        // 0.
        if (tokens_[1].text == "stop") {
            command_.kind = CommandKind::StopUpdates;
            if (context_.updatesStartedAt == 0) {
                return Fail(error,
                            "the updates are not running here: expected \"updates start\" "
                            "before \"updates stop\"");
            }
            if (!Done(error, 2)) return false;
            context_.updatesStartedAt = 0;
            return true;
        }
        command_.kind = CommandKind::StartUpdates;
        if (context_.updatesStartedAt != 0) {
            return Fail(error, "the updates already run (started on line " +
                                   std::to_string(context_.updatesStartedAt) +
                                   "): expected \"updates stop\" first");
        }
        // The rate is optional; without a third token, command_.rate keeps whatever
        // ScenarioCommand sets.
        if (tokens_.size() >= 3 && !ParseRate(tokens_[2], command_.rate)) {
            return Fail(error, "expected a rate such as 18/s (above 0, at most 1000) after \"start\", " +
                                   Found(tokens_, 2));
        }
        if (!Done(error, 3)) return false;
        context_.updatesStartedAt = command_.line;
        return true;
    }

    static bool ParseRate(const Token& token, double& rate) {
        const std::string suffix = "/s";
        // A token of "/s" alone is refused by the size test.
        if (token.quoted || token.text.size() <= suffix.size() ||
            token.text.compare(token.text.size() - suffix.size(), suffix.size(), suffix) != 0) {
            return false;
        }
        const std::string number = token.text.substr(0, token.text.size() - suffix.size());
        // "nan/s" parses but fails rate > 0, and "inf/s" exceeds kMaxUpdateRate, so neither gets
        // through.
        return ParseScenarioNumber(number, rate) && rate > 0.0 && rate <= kMaxUpdateRate;
    }

    bool ParseWait(std::string& error) {
        // As with `expect`, the module counts as started even if this line then fails.
        context_.moduleStarted = true;
        const std::string expected = "expected a time (1.5s, 300ms; at most " +
                                     FormatBound(kMaxWaitSeconds) +
                                     "s) or a number of updates (12 updates; 1 to " +
                                     std::to_string(kMaxWaitUpdates) + ") after \"wait\", ";
        if (tokens_.size() < 2 || tokens_[1].quoted) return Fail(error, expected + Found(tokens_, 1));
        std::string number;
        std::string unit;
        SplitNumberAndUnit(tokens_[1].text, number, unit);
        std::size_t used = 2;
        // The unit may stand apart: "wait 1.5 s" and "wait 12 updates" both work. The next
        // unquoted token is taken as the unit whatever it says, and any word other than the four
        // units below fails.
        if (unit.empty() && tokens_.size() >= 3 && !tokens_[2].quoted) {
            unit = tokens_[2].text;
            used = 3;
        }
        if (unit == "s" || unit == "ms") {
            double amount = 0.0;
            // Writing the test as !(amount > 0) also refuses nan, zero and negative amounts.
            // "300ms" becomes 0.3 seconds, and an infinite amount fails the seconds bound.
            if (!ParseScenarioNumber(number, amount) || !(amount > 0.0)) {
                return Fail(error, expected + Found(tokens_, 1));
            }
            command_.kind = CommandKind::WaitTime;
            command_.seconds = unit == "s" ? amount : amount / 1000.0;
            if (!(command_.seconds <= kMaxWaitSeconds)) return Fail(error, expected + Found(tokens_, 1));
            return Done(error, used);
        }
        if (unit == "updates" || unit == "update") {
            command_.kind = CommandKind::WaitUpdates;
            // Reusing ParseBoundedCount on the number part refuses "1.5 updates" and "+3 updates".
            if (!ParseBoundedCount(Token{number, false}, 1, kMaxWaitUpdates, command_.updates)) {
                return Fail(error, expected + Found(tokens_, 1));
            }
            // A wait measured in updates needs them running; a wait in time does not.
            if (context_.updatesStartedAt == 0) {
                return Fail(error,
                            "the updates are stopped here, so this wait would never end: "
                            "expected \"updates start\" on an earlier line, or a time");
            }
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
    // Only the lowercase words are special: "NaN" fails the grammar below.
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
        while (i < token.size() && IsAsciiDigit(token[i])) ++i;
        return i - first;
    };
    std::size_t digits = skipDigits();
    if (i < token.size() && token[i] == '.') {
        ++i;
        digits += skipDigits();
    }
    if (digits == 0) return false;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
        if (skipDigits() == 0) return false;
    }
    if (i != token.size()) return false;
    const double parsed = std::strtod(token.c_str(), nullptr);
    // strtod gives infinity for an overflow such as "1e999", and the number is then refused.
    // Infinity comes only from the words handled above.
    if (std::isinf(parsed)) return false;
    value = parsed;
    return true;
}

bool DecodeScenarioBytes(const std::string& bytes, std::string& text, std::string& problem) {
    // The size is checked first, before any other scan of the bytes.
    if (bytes.size() > kMaxScenarioBytes) {
        problem = "the scenario is " + std::to_string(bytes.size()) + " bytes; at most " +
                  std::to_string(kMaxScenarioBytes) + " are read";
        return false;
    }
    const auto startsWith = [&bytes](const char* mark, std::size_t length) {
        return bytes.size() >= length && bytes.compare(0, length, mark, length) == 0;
    };
    // UTF-16 shows as its byte order mark, or, without one, as a zero byte
    // beside each ASCII character; no text of the language holds a zero byte.
    if (startsWith("\xFF\xFE", 2) || startsWith("\xFE\xFF", 2) ||
        bytes.find('\0') != std::string::npos) {
        problem = "the scenario is UTF-16 (or holds zero bytes): save it as UTF-8 or plain ASCII text";
        return false;
    }
    // Text not in UTF-8 (a path written by an ANSI editor) is Windows-1252.
    return DecodeUserText(bytes, text, problem);
}

ParsedScenario ParseScenario(const std::string& text) {
    ParsedScenario parsed;
    ParseContext context;
    std::size_t start = 0;
    int lineNumber = 0;
    // Using <= reads a last line that has no newline. A text ending in '\n' yields one more empty
    // line, which adds nothing. Line numbers count every line, blank or comment, so errors point
    // at the file's own lines.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        ++lineNumber;
        start = end + 1;

        std::vector<Token> tokens;
        ScenarioCommand command;
        command.line = lineNumber;
        std::string error;
        // A line that fails does not stop parsing: every line is checked, so all errors come back
        // together.
        if (!Tokenize(line, tokens, command.text, error)) {
            parsed.errors.push_back(ScenarioError{lineNumber, error});
            continue;
        }
        // Blank and comment-only lines give no command.
        if (tokens.empty()) continue;
        LineParser parser(tokens, context, command);
        if (parser.Parse(error)) {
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
