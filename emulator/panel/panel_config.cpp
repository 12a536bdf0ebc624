// Line-by-line reading of panel.cfg. Sections and keys are matched without
// regard to case; values are trimmed of blanks and tabs. A line that is
// neither a section header, a key=value pair, a comment nor blank becomes a
// problem (a bounded number of them, so that a binary file stays readable).
#include "emulator/panel/panel_config.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "emulator/text/text_encoding.h"
#include "emulator/panel/window_idents.h"

namespace {

constexpr std::size_t kMaxProblems = 50;
constexpr std::size_t kMaxLineLength = std::size_t{64} * 1024;
// Far above real panels (a few hundred windows and gauges, a few thousand
// in the largest); a file beyond them is read up to the limit, so memory
// stays bounded whatever it holds (a gauge line costs some hundred bytes).
constexpr std::size_t kMaxWindows = 10000;
constexpr std::size_t kMaxItems = 50000;

enum class SectionKind { Other, WindowTitles, Window, Vcockpit };

// The number after `prefix` in `name` ("window07" -> 7); -1 when `name` is
// not the prefix followed by 1 to 4 digits.
int NumberAfterPrefix(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 4) return -1;
    if (!EqualsIgnoringCase(name.substr(0, prefix.size()), prefix)) return -1;
    int number = 0;
    for (const char c : name.substr(prefix.size())) {
        if (!IsAsciiDigit(c)) return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

// A value with a trailing `;comment` or `//comment` removed, trimmed.
std::string_view WithoutTrailingComment(std::string_view value) {
    const std::size_t semicolon = value.find(';');
    const std::size_t slashes = value.find("//");
    const std::size_t cut = std::min(semicolon, slashes);
    return TrimBlanks(cut == std::string_view::npos ? value : value.substr(0, cut));
}

bool IsCommentLine(std::string_view trimmed) {
    return trimmed.empty() || trimmed[0] == ';' || trimmed.substr(0, 2) == "//";
}

struct Reader {
    PanelConfig config;
    SharedPath path;  // config.path, shared by every line read
    SectionKind section = SectionKind::Other;
    PanelWindow* window = nullptr;
    std::map<std::string, std::size_t> sectionIndex;  // lower-cased name -> index in windows
    std::size_t items = 0;
    bool full = false;

    // Counts one more item; false once the bound is reached (said once).
    bool Room(int line) {
        if (++items <= kMaxItems && config.windows.size() < kMaxWindows) return true;
        if (!full) {
            full = true;
            config.problems.push_back({{path, line},
                                       "more windows or gauge lines than any panel holds; the rest "
                                       "of the file is not read"});
        }
        return false;
    }

    // False once the problems are too many to list: their words need not be
    // made then (a file of stray lines would make them a line each).
    bool Reporting() const { return config.problems.size() <= kMaxProblems; }

    void Problem(int line, std::string message) {
        if (config.problems.size() < kMaxProblems) {
            config.problems.push_back({{path, line}, std::move(message)});
        } else if (config.problems.size() == kMaxProblems) {
            config.problems.push_back(
                {{path, line}, "more lines that cannot be read follow; they are not listed"});
        }
    }

    void StartSection(std::string_view name, int line) {
        window = nullptr;
        section = SectionKind::Other;
        if (EqualsIgnoringCase(name, "window titles")) {
            section = SectionKind::WindowTitles;
            return;
        }
        int number = NumberAfterPrefix(name, "window");
        bool vcockpit = false;
        if (number < 0) {
            number = NumberAfterPrefix(name, "vcockpit");
            vcockpit = number >= 0;
        }
        if (number < 0) return;
        section = vcockpit ? SectionKind::Vcockpit : SectionKind::Window;
        // A section written twice is one window: its keys are read as one
        // profile's, the first of each counting.
        const auto [known, isNew] = sectionIndex.emplace(LowerAscii(name), config.windows.size());
        if (!isNew) {
            window = &config.windows[known->second];
            if (Reporting())
                Problem(line, "[" + PrintableExcerpt(name) +
                                  "] is written a second time (first at line " +
                                  std::to_string(window->where.line) +
                                  "); the simulator may read only the first one's keys");
            return;
        }
        if (!Room(line)) {
            sectionIndex.erase(known);
            section = SectionKind::Other;
            return;
        }
        PanelWindow fresh;
        fresh.where = {path, line};
        fresh.section = std::string(name);
        fresh.number = number;
        fresh.isVirtualCockpit = vcockpit;
        config.windows.push_back(std::move(fresh));
        window = &config.windows.back();
    }

    void Title(std::string_view key, std::string_view value, int line) {
        if (!Room(line)) return;
        const int number = NumberAfterPrefix(key, "window");
        if (number < 0) {
            if (Reporting())
                Problem(line, "\"" + PrintableExcerpt(key) + "\" in [Window Titles] is not WindowNN");
            return;
        }
        config.titles.push_back({{path, line}, number, std::string(value)});
    }

    void WindowKey(std::string_view key, std::string_view value, int line) {
        if (NumberAfterPrefix(key, "gauge") >= 0 || EqualsIgnoringCase(key, "gauge")) {
            if (!Room(line)) return;
            const int number = NumberAfterPrefix(key, "gauge");
            // A gaugeNN key written twice in a section: the first counts, as
            // for any profile key.
            for (const PanelGaugeLine& earlier : window->gauges) {
                if (number >= 0 && earlier.number == number) {
                    Problem(line, PrintableExcerpt(key) + " is written a second time in [" +
                                      window->section + "] (first at line " +
                                      std::to_string(earlier.where.line) +
                                      "); the simulator reads only the first");
                    return;
                }
            }
            PanelGaugeLine gauge = ParseGaugeLineValue(std::string(value));
            gauge.where = {path, line};
            gauge.key = std::string(key);
            gauge.number = number;
            window->gauges.push_back(std::move(gauge));
        } else if (EqualsIgnoringCase(key, "ident") && !window->isVirtualCockpit) {
            if (window->hasIdent) return;  // the first one counts, as with any profile key
            // `ident=` left empty names nothing: the window is as without one.
            if (WithoutTrailingComment(value).empty()) return;
            window->hasIdent = true;
            window->identText = std::string(WithoutTrailingComment(value));
            window->identWhere = {path, line};
            const IdentReading ident = ReadIdent(window->identText);
            window->identKnown = ident.known;
            window->identIsNumber = ident.isNumber;
            window->identValue = ident.value;
        } else if (EqualsIgnoringCase(key, "visible")) {
            if (window->hasVisible) return;
            const std::string_view flag = WithoutTrailingComment(value);
            window->hasVisible = true;
            window->visible = !flag.empty() && flag != "0";
            window->visibleWhere = {path, line};
        }
    }

    void Line(std::string_view raw, int line) {
        if (raw.size() > kMaxLineLength) {
            if (Reporting())
                Problem(line, "a line of " + std::to_string(raw.size()) + " bytes; it is ignored");
            return;
        }
        // The simulator reads lines as C strings: a NUL byte ends the line.
        const std::string_view trimmed = TrimBlanks(raw.substr(0, raw.find('\0')));
        if (IsCommentLine(trimmed)) return;
        if (trimmed[0] == '[') {
            const std::size_t close = trimmed.find(']');
            if (close == std::string_view::npos) {
                if (Reporting())
                    Problem(line, "a section header without its closing ']': \"" +
                                      PrintableExcerpt(trimmed) + "\"");
                section = SectionKind::Other;
                window = nullptr;
                return;
            }
            StartSection(TrimBlanks(trimmed.substr(1, close - 1)), line);
            return;
        }
        const std::size_t equals = trimmed.find('=');
        if (equals == std::string_view::npos) {
            if (section != SectionKind::Other && Reporting()) {
                Problem(line, "neither a section, a key=value line nor a comment: \"" +
                                  PrintableExcerpt(trimmed) + "\"");
            }
            return;
        }
        const std::string_view key = TrimBlanks(trimmed.substr(0, equals));
        const std::string_view value = TrimBlanks(trimmed.substr(equals + 1));
        if (section == SectionKind::WindowTitles)
            Title(key, value, line);
        else if (window != nullptr)
            WindowKey(key, value, line);
    }
};

}  // namespace

const PanelWindowTitle* PanelConfig::TitleOf(int number) const {
    if (!indexed_ || titlesIndexed_ != titles.size()) {
        titleByNumber_.clear();
        for (std::size_t i = titles.size(); i-- > 0;) {
            // Titles read from a file have at most four digits; others are
            // sought one by one.
            const int titleNumber = titles[i].number;
            if (titleNumber < 0 || titleNumber > 9999) continue;
            const auto slot = static_cast<std::size_t>(titleNumber);
            if (titleByNumber_.size() <= slot) titleByNumber_.resize(slot + 1, 0);
            titleByNumber_[slot] = i + 1;
        }
        titlesIndexed_ = titles.size();
        indexed_ = true;
    }
    if (number < 0 || number > 9999) {
        for (const PanelWindowTitle& title : titles) {
            if (title.number == number) return &title;
        }
        return nullptr;
    }
    if (static_cast<std::size_t>(number) >= titleByNumber_.size()) return nullptr;
    const std::size_t position = titleByNumber_[static_cast<std::size_t>(number)];
    return position == 0 ? nullptr : &titles[position - 1];
}

PanelGaugeLine ParseGaugeLineValue(const std::string& value) {
    PanelGaugeLine gauge;
    // The first five fields are split at commas; the parameter text is the
    // rest of the line after the fifth comma, commas included.
    std::vector<std::string_view> fields;
    const std::string_view text(value);
    std::size_t start = 0;
    while (fields.size() < 5) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(text.substr(start));
            start = text.size() + 1;
            break;
        }
        fields.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    if (start <= text.size()) {
        gauge.hasParameterText = true;
        gauge.parameterText = std::string(TrimBlanks(text.substr(start)));
    } else {
        // Without a parameter text, a trailing comment may follow the last
        // field (the loop above always gives at least one field).
        fields.back() = WithoutTrailingComment(fields.back());
    }
    gauge.name = std::string(TrimBlanks(fields.front()));
    for (std::size_t i = 1; i < fields.size(); ++i)
        gauge.positionFields.emplace_back(TrimBlanks(fields[i]));
    const std::size_t bang = gauge.name.find('!');
    gauge.hasBang = bang != std::string::npos;
    gauge.module = gauge.hasBang ? std::string(TrimBlanks(std::string_view(gauge.name).substr(0, bang)))
                                 : gauge.name;
    if (gauge.hasBang)
        gauge.gauge = std::string(TrimBlanks(std::string_view(gauge.name).substr(bang + 1)));
    return gauge;
}

PanelConfig ReadPanelConfig(const std::string& content, const std::string& path) {
    Reader reader;
    reader.config.path = path;
    reader.path = path;
    const std::string_view text(content);
    int line = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++line;
        reader.Line(text.substr(start, end - start), line);
        start = end + 1;
    }

    // The simulator creates Window00 upward and stops at the first gap.
    std::vector<int> numbers;
    numbers.reserve(reader.config.titles.size());
    for (const PanelWindowTitle& title : reader.config.titles) numbers.push_back(title.number);
    std::sort(numbers.begin(), numbers.end());
    int created = 0;
    for (const int number : numbers) {
        if (number == created && created < kMaxCreatedWindows) ++created;
    }
    reader.config.createdWindowCount = created;
    return std::move(reader.config);
}
