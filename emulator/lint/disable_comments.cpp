// The disable comments of a gauge (see disable_comments.h).
#include "emulator/lint/disable_comments.h"

#include <algorithm>
#include <climits>

#include "emulator/text/nearest_name.h"
#include "emulator/text/text_encoding.h"

namespace {

constexpr std::string_view kMarker = "check:";
constexpr std::string_view kDisable = "disable";

// Moves a shared cursor from `counted` up to `position`, adding one per newline, so calls with
// growing positions read the content once; a position already passed returns the current line
// unchanged.
int LineAt(std::string_view content, std::size_t position, std::size_t& counted, int& line) {
    for (; counted < position; ++counted) line += content[counted] == '\n' ? 1 : 0;
    return line;
}

// The last line an element covers: the line before the next element that is
// not inside it (its descendants follow it in document order), or the rest of
// the file.
int LastLineOf(const XmlDocument& doc, std::size_t index) {
    // Following each last child down reaches the element's last descendant in document order, so
    // the element after it is the first not inside it.
    std::size_t last = index;
    while (!doc.elements[last].children.empty()) last = doc.elements[last].children.back();
    const std::size_t next = last + 1;
    // Example: element 3 whose last child 6 has last child 7 gives next 8, so the range ends on
    // the line before element 8 starts, but never before element 3's own line when both share a
    // line.
    return next < doc.elements.size() ? std::max(doc.elements[index].line, doc.elements[next].line - 1)
                                      : INT_MAX;
}

}  // namespace

std::vector<std::string_view> SplitRuleNames(std::string_view names) {
    std::vector<std::string_view> split;
    std::size_t start = 0;
    while (start < names.size()) {
        // A missing separator gives npos, which min turns into the end so the last name is taken;
        // pieces left empty by runs like ", " are skipped, so "a, b c" yields a, b and c.
        const std::size_t end = std::min(names.find_first_of(" \t\r\n,", start), names.size());
        if (end > start) split.push_back(names.substr(start, end - start));
        start = end + 1;
    }
    return split;
}

std::vector<SilencedRange> ReadDisableComments(std::string_view content, const XmlDocument& doc,
                                               const std::string& path, LintSink& sink) {
    std::vector<SilencedRange> ranges;
    std::size_t counted = 0;
    int line = 1;
    std::size_t from = 0;
    while (true) {
        const std::size_t open = content.find("<!--", from);
        if (open == std::string_view::npos) break;
        // An unclosed comment ends the scan; nothing after it is read.
        const std::size_t close = content.find("-->", open + 4);
        if (close == std::string_view::npos) break;
        from = close + 3;
        std::string_view inside = TrimBlanks(content.substr(open + 4, close - open - 4));
        // Marker and word are matched ignoring case, with blanks allowed around the marker, so
        // "CHECK: Disable x" counts.
        if (!StartsWithIgnoringCase(inside, kMarker)) continue;
        inside = TrimBlanks(inside.substr(kMarker.size()));
        if (!StartsWithIgnoringCase(inside, kDisable)) continue;
        inside = inside.substr(kDisable.size());
        // Comments are found in increasing order and open comes before close, so the shared cursor
        // only moves forward.
        const int commentLine = LineAt(content, open, counted, line);
        const int endLine = LineAt(content, close, counted, line);
        // The element after the comment: the first whose start tag is on or after its end.
        // Elements come in document order, so their lines never go down.
        const auto after = std::lower_bound(doc.elements.begin() + 1, doc.elements.end(), endLine,
                                            [](const XmlElement& element, int wanted) {
                                                return element.line < wanted;
                                            });
        const std::size_t target = after == doc.elements.end()
                                       ? 0
                                       : static_cast<std::size_t>(after - doc.elements.begin());
        const bool beforeRoot = target == 0 || doc.elements[target].parent == 0;
        const int first = beforeRoot ? 1 : doc.elements[target].line;
        const int last = beforeRoot ? INT_MAX : LastLineOf(doc, target);
        for (const std::string_view name : SplitRuleNames(inside)) {
            const FindingRule* rule = FindRuleNamed(name);
            // An unknown name is reported at the comment's first line with the nearest rule name
            // as suggestion; the comment's other names still apply.
            if (rule == nullptr) {
                sink.Add(FindingRuleId::DisableUnknownRule, {path, commentLine},
                         "\"" + PrintableExcerpt(name, 60) + "\" names no rule, so silences nothing",
                         NearestRuleName(name));
                continue;
            }
            ranges.push_back({rule, first, last});
        }
    }
    return ranges;
}

std::string NearestRuleName(std::string_view name) {
    std::size_t count = 0;
    const FindingRule* rules = AllRules(count);
    std::vector<std::string_view> names;
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) names.emplace_back(rules[i].name);
    // One candidate is asked for among every rule name; an empty string when none comes near.
    const std::vector<std::string> nearest = NearestNames(name, names, 1);
    return nearest.empty() ? std::string() : nearest.front();
}

// Rules are matched by pointer, so `rule` must come from the same rule table as FindRuleNamed's;
// both ends of a range are inclusive.
bool IsSilenced(const std::vector<SilencedRange>& ranges, const FindingRule* rule, int line) {
    for (const SilencedRange& range : ranges) {
        if (range.rule == rule && line >= range.firstLine && line <= range.lastLine) return true;
    }
    return false;
}
