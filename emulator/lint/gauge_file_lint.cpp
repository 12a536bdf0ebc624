// The lint of one gauge file (see gauge_file_lint.h).
#include "emulator/lint/gauge_file_lint.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>

#include "emulator/files/file_system.h"
#include "emulator/files/file_text.h"
#include "emulator/panel/macro_expansion.h"
#include "emulator/text/text_encoding.h"

namespace {

// Element names are compared ignoring case, so "image" and "IMAGE" both count as Image.
bool NameIs(const XmlElement& element, const char* name) {
    return EqualsIgnoringCase(element.name, name);
}

bool IsFormattedTextElement(const XmlElement& element) {
    static const char* const kNames[] = {"String", "GaugeString", "Tooltip", "TooltipText"};
    for (const char* name : kNames) {
        if (NameIs(element, name)) return true;
    }
    return false;
}

// The numbers of ImageSizes="w,h,w,h".
std::size_t CountNumbers(std::string_view text) {
    std::size_t count = 0;
    bool inNumber = false;
    for (const char c : text) {
        const bool digit = IsAsciiDigit(c);
        count += digit && !inNumber ? 1 : 0;
        inNumber = digit;
    }
    return count;
}

// Runs the element checks of one file in a single pass over the document's elements; the
// references it keeps must outlive Run, and the file's macro uses are read only when the first
// Macro element needs them.
class GaugeFileLinter {
public:
    GaugeFileLinter(const std::string& path, std::string_view content, const XmlDocument& doc,
                    FolderListings& folders, LintSink& sink)
        : path_(path), content_(content), doc_(doc), folders_(folders), sink_(sink) {}

    void Run() {
        const std::string folder = FolderOf(path_);
        bool artDirectory = false;
        // An ArtDirectory attribute on any element anywhere turns the image check off for the
        // whole file, so this scan must finish before the loop below.
        for (const XmlElement& element : doc_.elements) {
            if (doc_.Attribute(element, "ArtDirectory")) artDirectory = true;
        }
        // Element 0 is never judged; each element is checked as an Image, a Macro and a formatted
        // text as its name allows.
        for (std::size_t i = 1; i < doc_.elements.size(); ++i) {
            const XmlElement& element = doc_.elements[i];
            // An ArtDirectory sends the images elsewhere: not judged.
            if (NameIs(element, "Image") && !artDirectory) Image(element, folder);
            if (NameIs(element, "Macro")) Macro(element);
            if (IsFormattedTextElement(element) && element.textLine > 0) Text(element);
        }
    }

private:
    void Image(const XmlElement& element, const std::string& folder) {
        std::string name;
        if (const auto attribute = doc_.Attribute(element, "Name"))
            name = std::string(TrimBlanks(*attribute));
        // A Name child overrides the Name attribute; with several such children the last one wins.
        for (const std::size_t child : element.children) {
            if (NameIs(doc_.elements[child], "Name"))
                name = std::string(TrimBlanks(doc_.elements[child].text));
        }
        // Names made by macros, or with a folder, are not looked for.
        if (name.empty() || name.find_first_of("@%\\/") != std::string::npos) return;
        bool resolutionFolders = false;
        // Exactly four numbers in ImageSizes means the image may also sit in the folder's 640 or
        // 1024 subfolder.
        if (const auto sizes = doc_.Attribute(element, "ImageSizes"))
            resolutionFolders = CountNumbers(*sizes) == 4;
        // Found in the gauge's own folder, the image is accepted whatever its sizes say.
        if (folders_.Holds(folder, name)) return;
        if (resolutionFolders && (folders_.Holds(JoinPath(folder, "640"), name) ||
                                  folders_.Holds(JoinPath(folder, "1024"), name)))
            return;
        sink_.Add(FindingRuleId::ImageMissing, {path_, element.line},
                  "the image " + PrintableExcerpt(name, 80) + " is not in the gauge's folder " + folder +
                      (resolutionFolders ? " nor in its 640 or 1024 folder" : ""));
    }

    void Macro(const XmlElement& element) {
        // The Name attribute is preferred over id; a missing or blank name is not judged.
        auto name = doc_.Attribute(element, "Name");
        if (!name) name = doc_.Attribute(element, "id");
        if (!name || TrimBlanks(*name).empty()) return;
        // The first Macro element triggers the read; later ones reuse the set.
        if (!usesRead_) ReadMacroUses();
        // Compared lower-cased, so a macro defined as Foo counts as used by @foo; a definition's
        // Name attribute carries no '@', so it never counts as its own use.
        if (uses_.count(LowerAscii(TrimBlanks(*name))) > 0) return;
        sink_.Add(FindingRuleId::MacroUnused, {path_, element.line},
                  "the macro " + PrintableExcerpt(*name, 60) +
                      " is defined but used nowhere in this gauge");
    }

    // Every `@name` of the file, lower-cased, read once: a use of a macro
    // ends where the letters, digits and '_' end (`@g:var` uses `g`).
    void ReadMacroUses() {
        usesRead_ = true;
        // Searching again from at + 1 makes "@@a" record "a"; an '@' followed by no name character
        // records nothing.
        for (std::size_t at = content_.find('@'); at != std::string_view::npos;
             at = content_.find('@', at + 1)) {
            std::size_t end = at + 1;
            while (end < content_.size() && IsMacroNameChar(content_[end])) ++end;
            if (end > at + 1) uses_.insert(LowerAscii(content_.substr(at + 1, end - at - 1)));
        }
    }

    void Text(const XmlElement& element) {
        // Macros expand before the text is read: a text that uses one is not judged.
        if (element.text.find('@') != std::string::npos) return;
        int fonts = 0;
        int images = 0;
        // The \{fntN} and \{imgN} escapes are checked against the Font and Image children of the
        // text element's parent: with two Font siblings, \{fnt3} is reported.
        const XmlElement& holder = doc_.elements[element.parent];
        for (const std::size_t child : holder.children) {
            fonts += NameIs(doc_.elements[child], "Font") ? 1 : 0;
            images += NameIs(doc_.elements[child], "Image") ? 1 : 0;
        }
        LintFormattedText(element.text, path_, element.textLine, fonts, images, sink_);
    }

    SharedPath path_;  // shared by every finding made here
    std::string_view content_;
    const XmlDocument& doc_;
    FolderListings& folders_;
    LintSink& sink_;
    std::unordered_set<std::string> uses_;  // the names used as @name, lower-cased
    // Set by ReadMacroUses so the content is scanned for uses at most once per file.
    bool usesRead_ = false;
};

// An %{if}, %{case} or %{loop} not yet closed, with the line it opened on for the finding at the
// end.
struct OpenBlock {
    std::string word;  // "if", "case", "loop"
    int line = 0;
};

// Where the script whose `(` is at `open` ends: past the `)` that closes it,
// and the `%` after it; npos when no `)` closes it.
std::size_t ScriptBlockEnd(std::string_view text, std::size_t open) {
    // Depth starts at 0 and the `(` at `open` raises it to 1; a quoted part is skipped whole so
    // its parentheses do not count, and an unclosed quote gives npos. Example: "(a ')' b)%" skips
    // the quote, the last `)` brings depth to 0, and the `%` after it is not followed by `{`, so
    // the result is just past that `%`.
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'') {
            const std::size_t quote = text.find('\'', i + 1);
            if (quote == std::string_view::npos) return std::string_view::npos;
            i = quote;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            // `)%` closes it, but in `)%{if}` the `%` opens the block that follows.
            const bool closingPercent = i + 1 < text.size() && text[i + 1] == '%' &&
                                        (i + 2 >= text.size() || text[i + 2] != '{');
            return closingPercent ? i + 2 : i + 1;
        }
    }
    return std::string_view::npos;
}

}  // namespace

std::vector<SilencedRange> LintGaugeFile(const std::string& path, std::string_view content,
                                         const XmlDocument& doc, FolderListings& folders,
                                         LintSink& sink) {
    // The element checks add their findings before the disable comments are read, so any
    // unknown-rule findings follow them in the sink.
    GaugeFileLinter(path, content, doc, folders, sink).Run();
    return ReadDisableComments(content, doc, path, sink);
}

void LintFormattedText(std::string_view text, const std::string& path, int firstLine, int fonts,
                       int images, LintSink& sink) {
    std::vector<OpenBlock> open;
    int line = firstLine;
    std::size_t counted = 0;
    // The cursor only moves forward, since every caller passes a position at or before the current
    // `i`, which only grows; the whole text is read for newlines once.
    const auto lineAt = [&](std::size_t position) {
        for (; counted < position; ++counted) line += text[counted] == '\n' ? 1 : 0;
        return line;
    };
    const auto add = [&](FindingRuleId rule, std::size_t position, std::string message) {
        sink.Add(rule, {path, lineAt(position)}, std::move(message));
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "%(") == 0) {
            // A script block is skipped whole, so its `%` and `{` are not read as text blocks; an
            // unclosed one ends the text's lint with one finding and no end-of-text findings.
            const std::size_t end = ScriptBlockEnd(text, i + 1);
            if (end == std::string_view::npos) {
                add(FindingRuleId::UnbalancedTextBlock, i, "%( is never closed by )% in this text");
                return;
            }
            i = end;
            continue;
        }
        if (text.compare(i, 2, "%{") == 0) {
            const std::size_t close = text.find('}', i + 2);
            // An unclosed %{ likewise stops the lint of the rest of the text.
            if (close == std::string_view::npos) {
                add(FindingRuleId::UnbalancedTextBlock, i, "%{ is never closed by }");
                return;
            }
            const std::string written(text.substr(i + 2, close - i - 2));
            const std::string word = LowerAscii(written);
            const bool known = word == "if" || word == "else" || word == "end" || word == "case" ||
                               word == "loop" || word == "next";
            // A known word in the wrong case, like %{If}, is reported and neither opens nor closes
            // anything.
            if (known && word != written) {
                std::string message = "%{" + written;
                message.append("}: the words are lower case: %{").append(word).append("}");
                add(FindingRuleId::UnbalancedTextBlock, i, std::move(message));
            } else if (word == "if" || word == "case" || word == "loop") {
                open.push_back({word, lineAt(i)});
            } else if (word == "else" || word == "end") {
                // %{else} or %{end} with nothing open, or with a loop innermost, is reported and
                // leaves any loop open; %{else} keeps the if or case open, while %{end} closes it.
                if (open.empty() || open.back().word == "loop") {
                    add(FindingRuleId::UnbalancedTextBlock, i,
                        "%{" + word + "} follows no %{if} or %{case}");
                } else if (word == "end") {
                    open.pop_back();
                }
            } else if (word == "next") {
                // %{next} closes a loop only when the loop is innermost; otherwise it is reported
                // and nothing closes.
                if (open.empty() || open.back().word != "loop") {
                    add(FindingRuleId::UnbalancedTextBlock, i, "%{next} follows no %{loop}");
                } else {
                    open.pop_back();
                }
            }
            i = close + 1;
            continue;
        }
        if (text.compare(i, 2, "\\{") == 0) {
            // An escape is short: its } is looked for in the next few bytes only.
            const std::size_t close = text.substr(0, i + 16).find('}', i + 2);
            const std::string_view escape =
                text.substr(i + 2, close == std::string_view::npos ? 0 : close - i - 2);
            for (const auto& [prefix, count, noun] :
                 {std::tuple<std::string_view, int, const char*>{"fnt", fonts, "Font"},
                  {"img", images, "Image"}}) {
                if (escape.size() <= prefix.size() || escape.substr(0, prefix.size()) != prefix)
                    continue;
                const std::string_view digits = escape.substr(prefix.size());
                // Only one to three digits after the prefix are judged, so "\{fnt}" and
                // "\{fnt1234}" are passed over and stoi never meets a long number.
                if (digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), IsAsciiDigit))
                    continue;
                const int wanted = std::stoi(std::string(digits));
                // A number above the count is reported: with two Font elements, \{fnt2} passes and
                // \{fnt3} is reported.
                if (wanted > count)
                    sink.Add(FindingRuleId::TextEscapeTarget, {path, lineAt(i)},
                             "\\{" + std::string(escape) + "} names the text element's " + noun +
                                 " number " + std::to_string(wanted) + ", but it has " +
                                 std::to_string(count));
            }
            // Only "\{" is stepped over; the escape's body is then read as ordinary text.
            i += 2;
            continue;
        }
        ++i;
    }
    // Blocks still open at the end are reported at the lines they opened on, in the order they
    // opened.
    for (const OpenBlock& block : open) {
        if (block.word == "case") continue;  // its %{end} may be left out
        sink.Add(FindingRuleId::UnbalancedTextBlock, {path, block.line},
                 "%{" + block.word + "} is never closed by %{" + (block.word == "if" ? "end" : "next") +
                     "}");
    }
}
