// The XML reader: a single pass over the bytes, with an explicit stack of
// open elements (no recursion, so any depth is safe). Each search for a
// terminator starts where the last one stopped or is bounded in length, so
// no byte is read again and again.
#include "emulator/panel/xml_document.h"

#include <cstdint>
#include <unordered_map>

#include "emulator/text/text_encoding.h"

namespace {

// Problem() keeps this many messages plus one closing note, so the problem list never holds more
// than 51 entries; Reporting() stays true at exactly 50 so that the note is still made.
constexpr std::size_t kMaxProblems = 50;
// The longest reference: "&#x10FFFF;" and its like, well within this.
constexpr std::size_t kMaxReferenceLength = 12;
// Element names within a problem's words.
constexpr std::size_t kNameExcerpt = 60;

std::string NameExcerpt(std::string_view name) { return PrintableExcerpt(name, kNameExcerpt); }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Every byte at or above 0x80 counts as a name byte, so UTF-8 names pass through whole without
// being decoded.
bool IsNameStart(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || byte >= 0x80;
}

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// One character reference's value ("#38", "#x26"); false when malformed.
bool CharacterReference(std::string_view body, std::uint32_t& codePoint) {
    // Needs '#' and at least one more byte; "#x" passes this test but fails the empty-digits test
    // below.
    if (body.size() < 2 || body[0] != '#') return false;
    const bool hex = body[1] == 'x' || body[1] == 'X';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    // With at most eight digits, value fits in 32 bits even in hex before the range test:
    // "#x0010FFFF" is read, and a ninth digit is refused.
    if (digits.empty() || digits.size() > 8) return false;
    std::uint32_t value = 0;
    for (const char c : digits) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return false;
        value = value * (hex ? 16u : 10u) + digit;
    }
    // Zero, values above 0x10FFFF and the surrogate range are refused, so AppendUtf8 only receives
    // Unicode scalar values; "#55296" (0xD800) is kept as written.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    codePoint = value;
    return true;
}

std::size_t CountLineEnds(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) count += c == '\n' ? 1u : 0u;
    return count;
}

// Holds a cursor (pos_, line_) over text_ and a stack open_ of indices into doc_.elements. Element
// 0 stays at the bottom of open_ for the whole run, so open_.back() is always a valid owner for
// text. openNames_ counts the open elements above it by name.
class Parser {
public:
    explicit Parser(std::string_view content) : text_(content) {
        // The UTF-8 byte order mark is dropped before any offset or line is taken, so positions
        // count from the first byte after it.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
        XmlElement document;
        // The root is its own parent, so every element's parent index is valid.
        document.parent = 0;
        doc_.elements.push_back(std::move(document));
        open_.push_back(0);
    }

    XmlDocument Run() {
        while (pos_ < text_.size() && !stopped_) {
            if (text_[pos_] == '<')
                Markup();
            else
                Text();
        }
        // Walks from the innermost open element outward and stops above index 1, so the document
        // root is never reported; it ends early once Reporting() turns false.
        for (std::size_t i = open_.size(); i-- > 1 && Reporting();) {
            const XmlElement& element = doc_.elements[open_[i]];
            Problem(element.line,
                    "<" + NameExcerpt(element.name) + "> is never closed (the file ends first)");
        }
        return std::move(doc_);
    }

private:
    // False once the problems are too many to list: their words need not be
    // made then.
    bool Reporting() const { return doc_.problems.size() <= kMaxProblems; }

    void Problem(int line, std::string message) {
        if (doc_.problems.size() < kMaxProblems) {
            doc_.problems.push_back({line, std::move(message)});
        } else if (doc_.problems.size() == kMaxProblems) {
            doc_.problems.push_back({line, "more faults follow; they are not listed"});
        }
    }

    // Moves to `to`, counting the line ends passed.
    void Advance(std::size_t to) {
        // Clamped, so a target past the end leaves pos_ at text_.size() rather than beyond it.
        if (to > text_.size()) to = text_.size();
        // Line ends are counted only over the span skipped here, so any code that moves pos_
        // directly must cross no '\n'. Name(), EndTag and StartTag do this only over name bytes
        // and '<' or '</'.
        line_ += static_cast<int>(CountLineEnds(text_.substr(pos_, to - pos_)));
        pos_ = to;
    }

    void AddText(std::string_view raw, bool decode) {
        XmlElement& owner = doc_.elements[open_.back()];
        // textLine is set by the first chunk holding a non-blank byte. All-blank chunks before it
        // are appended but leave textLine 0, which Markup uses to decide whether a comment's line
        // ends are kept.
        if (owner.textLine == 0) {
            // The text starts at its first byte that is not a blank.
            std::size_t skipped = 0;
            while (skipped < raw.size() && IsSpace(raw[skipped])) ++skipped;
            if (skipped == raw.size()) {
                owner.text.append(raw);
                return;
            }
            owner.textLine = line_ - static_cast<int>(CountLineEnds(raw)) +
                             static_cast<int>(CountLineEnds(raw.substr(0, skipped)));
        }
        if (!decode) {
            owner.text.append(raw);
            return;
        }
        int unknown = 0;
        std::size_t firstUnknown = 0;
        // Decodes straight onto the owner's text, so entities are resolved once and never decoded
        // twice.
        AppendDecodedEntities(raw, owner.text, unknown, &firstUnknown);
        if (unknown > 0 && Reporting()) {
            // `raw` ends where the parser stands: the entity's line counts back from there.
            const int line = line_ - static_cast<int>(CountLineEnds(raw.substr(firstUnknown)));
            Problem(line, "an unknown or malformed entity (write '&' as &amp;)");
        }
    }

    void Text() {
        // Text runs to the next '<' or the file's end; the search starts at pos_, so no byte is
        // scanned twice.
        std::size_t end = text_.find('<', pos_);
        if (end == std::string_view::npos) end = text_.size();
        const std::string_view raw = text_.substr(pos_, end - pos_);
        Advance(end);
        AddText(raw, true);
    }

    // Skips to just past `terminator`; false (and a problem) when the file
    // ends first.
    bool SkipPast(std::string_view terminator, const char* what) {
        const int startLine = line_;
        const std::size_t end = text_.find(terminator, pos_);
        if (end == std::string_view::npos) {
            Problem(startLine, std::string(what) + " is never closed (the file ends first)");
            Advance(text_.size());
            return false;
        }
        Advance(end + terminator.size());
        return true;
    }

    void Markup() {
        const std::string_view rest = text_.substr(pos_);
        if (rest.substr(0, 4) == "<!--") {
            // Only the comment's line ends are kept, so that lines still map.
            const std::size_t start = pos_;
            // The comment's bytes are dropped and only its newline count is appended. This happens
            // only once the element already has text, so a leading comment never sets textLine.
            if (SkipPast("-->", "a comment")) {
                const std::size_t ends = CountLineEnds(text_.substr(start, pos_ - start));
                XmlElement& owner = doc_.elements[open_.back()];
                if (ends > 0 && owner.textLine != 0) owner.text.append(ends, '\n');
            }
        } else if (rest.substr(0, 9) == "<![CDATA[") {
            Advance(pos_ + 9);
            const std::size_t end = text_.find("]]>", pos_);
            const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
            const std::string_view raw = text_.substr(pos_, stop - pos_);
            Advance(stop);
            // CDATA is appended without decoding, so "&amp;" inside it stays five bytes. It still
            // counts toward textLine like any other text.
            AddText(raw, false);
            // An unclosed section takes the rest of the file as text; pos_ already stands at the
            // end, so Run's loop stops.
            if (end == std::string_view::npos)
                Problem(line_, "a CDATA section is never closed");
            else
                Advance(end + 3);
        } else if (rest.substr(0, 2) == "<?") {
            // The instruction's content, an "<?xml ...?>" header included, is discarded.
            SkipPast("?>", "a processing instruction");
        } else if (rest.substr(0, 2) == "<!") {
            Declaration();
        } else if (rest.substr(0, 2) == "</") {
            EndTag();
        } else if (rest.size() > 1 && IsNameStart(rest[1])) {
            StartTag();
        } else {
            // A '<' that starts no markup: gauges must write it as &lt;.
            if (Reporting()) Problem(line_, "a '<' that starts no element (write it as &lt;)");
            // The stray '<' is kept as text, so the character data still holds it between its
            // neighbours.
            AddText("<", false);
            Advance(pos_ + 1);
        }
    }

    // <!DOCTYPE ...> with an optional [internal subset]: skipped. Entity
    // declarations in it are reported and never expanded.
    void Declaration() {
        // Scans by hand rather than through SkipPast, so a '>' inside a [ ] subset does not end
        // the declaration. A stray ']' can drive brackets below zero, after which the next '>'
        // closes it.
        const int startLine = line_;
        std::size_t i = pos_ + 2;
        int brackets = 0;
        bool entities = false;
        for (; i < text_.size(); ++i) {
            const char c = text_[i];
            if (c == '[')
                ++brackets;
            else if (c == ']')
                --brackets;
            else if (c == '>' && brackets <= 0)
                break;
            else if (c == '<' && text_.substr(i, 8) == "<!ENTITY")
                entities = true;
        }
        // Reported once per declaration, however many entity declarations it holds.
        if (entities) Problem(startLine, "entity declarations are not expanded");
        if (i >= text_.size()) {
            Problem(startLine, "a declaration is never closed (the file ends first)");
            Advance(text_.size());
            return;
        }
        Advance(i + 1);
    }

    // Closes the innermost open element.
    void Close() {
        // Every open element except the root has an entry in openNames_, so find succeeds here.
        // The entry is erased at zero so that EndTag's lookup can tell when no open element has a
        // name.
        const auto named = openNames_.find(doc_.elements[open_.back()].name);
        if (--named->second == 0) openNames_.erase(named);
        open_.pop_back();
    }

    // Stops at the first non-name byte and may return an empty view, as for "</>".
    std::string_view Name() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

    void SkipSpaces() {
        std::size_t i = pos_;
        while (i < text_.size() && IsSpace(text_[i])) ++i;
        Advance(i);
    }

    void EndTag() {
        const int tagLine = line_;
        pos_ += 2;
        const std::string_view name = Name();
        // Anything between the name and '>' (blanks, stray bytes) is skipped without a problem.
        const std::size_t close = text_.find('>', pos_);
        if (close == std::string_view::npos) {
            Problem(tagLine, "the end tag </" + NameExcerpt(name) + " is never closed");
            Advance(text_.size());
            return;
        }
        Advance(close + 1);
        // Which open element it closes is sought only when one has its name.
        const auto named = openNames_.find(std::string(name));
        // Searches innermost first. For <a><b></a>, i finds <a>, then <b> is reported as not
        // closed and both are popped.
        for (std::size_t i = open_.size(); named != openNames_.end() && i-- > 1;) {
            if (doc_.elements[open_[i]].name != name) continue;
            for (std::size_t k = open_.size(); k-- > i + 1 && Reporting();) {
                const XmlElement& unclosed = doc_.elements[open_[k]];
                Problem(unclosed.line, "<" + NameExcerpt(unclosed.name) + "> is not closed before </" +
                                           NameExcerpt(name) + "> at line " + std::to_string(tagLine));
            }
            while (open_.size() > i) Close();
            return;
        }
        // The unmatched end tag has already been consumed, so it is ignored and parsing goes on
        // after it.
        if (Reporting()) Problem(tagLine, "</" + NameExcerpt(name) + "> closes no open element");
    }

    void StartTag() {
        const int tagLine = line_;
        ++pos_;
        XmlElement element;
        element.name = std::string(Name());
        element.line = tagLine;
        element.parent = open_.back();
        // Attribute() appends during the loop, so the element's range is measured after it.
        // Attributes that KeepAttribute refuses are not counted.
        element.firstAttribute = static_cast<std::uint32_t>(doc_.attributes.size());
        bool selfClosing = false;
        bool closed = false;
        while (pos_ < text_.size()) {
            SkipSpaces();
            if (pos_ >= text_.size()) break;
            const char c = text_[pos_];
            if (c == '>') {
                Advance(pos_ + 1);
                closed = true;
                break;
            }
            if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '>') {
                Advance(pos_ + 2);
                selfClosing = closed = true;
                break;
            }
            // A stray byte is reported and skipped alone. Attribute() is entered only on a
            // name-start byte, which Name() consumes, so each pass moves pos_ forward.
            if (!IsNameStart(c)) {
                if (Reporting()) {
                    Problem(line_, "an unexpected '" +
                                       PrintableExcerpt(std::string_view(&text_[pos_], 1)) +
                                       "' in the tag <" + NameExcerpt(element.name) + ">");
                }
                Advance(pos_ + 1);
                continue;
            }
            Attribute();
        }
        element.attributeCount = static_cast<std::uint32_t>(doc_.attributes.size() -
                                                            element.firstAttribute);
        // Reaching the end inside a tag stops the whole parse, and this element is not added.
        if (!closed) {
            Problem(tagLine,
                    "the tag <" + NameExcerpt(element.name) + " is never closed (the file ends first)");
            stopped_ = true;
            return;
        }
        // Checked before the push, and elements already holds the root, so the document keeps at
        // most kMaxXmlElements elements from the file.
        if (doc_.elements.size() > kMaxXmlElements) {
            Problem(tagLine, "more elements than any gauge holds; the rest of the file is not read");
            stopped_ = true;
            return;
        }
        // Self-closing tags never deepen open_, so they pass at any depth. open_ also holds the
        // root, so at most kMaxXmlDepth file elements are open at once.
        if (!selfClosing && open_.size() > kMaxXmlDepth) {
            Problem(tagLine, "elements nested deeper than " + std::to_string(kMaxXmlDepth) +
                                 "; the rest of the file is not read");
            stopped_ = true;
            return;
        }
        // The new element's index is the vector's size before the push, so the parent can record
        // it first.
        const std::size_t index = doc_.elements.size();
        doc_.elements[open_.back()].children.push_back(index);
        doc_.elements.push_back(std::move(element));
        if (!selfClosing) {
            open_.push_back(index);
            // Counted under the stored element's name, because `element` was moved into the vector
            // above.
            ++openNames_[doc_.elements[index].name];
        }
    }

    // Reads one attribute of the current start tag and keeps it, while the
    // document's attributes stay within their bounds.
    void Attribute() {
        const std::string_view name = Name();
        std::string_view raw;
        SkipSpaces();
        // A name with no '=' is kept with an empty value, as for a bare `checked`.
        if (pos_ < text_.size() && text_[pos_] == '=') {
            Advance(pos_ + 1);
            SkipSpaces();
            if (pos_ < text_.size() && (text_[pos_] == '"' || text_[pos_] == '\'')) {
                const char quote = text_[pos_];
                const std::size_t end = text_.find(quote, pos_ + 1);
                // A missing closing quote makes the rest of the file the value. pos_ then reaches
                // the end, so StartTag reports the tag as never closed.
                const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
                raw = text_.substr(pos_ + 1, stop - pos_ - 1);
                Advance(stop == text_.size() ? stop : stop + 1);
            } else {
                // Unquoted: up to a blank or the tag's end.
                std::size_t end = pos_;
                // '/' ends an unquoted value, so <a b=c/> still closes itself.
                while (end < text_.size() && !IsSpace(text_[end]) && text_[end] != '>' &&
                       text_[end] != '/') {
                    ++end;
                }
                raw = text_.substr(pos_, end - pos_);
                Advance(end);
            }
        }
        KeepAttribute(name, raw);
    }

    void KeepAttribute(std::string_view name, std::string_view raw) {
        std::string& store = doc_.attributeText;
        // A decoded value is never longer than its raw text.
        if (doc_.attributes.size() >= kMaxXmlAttributes ||
            store.size() + name.size() + raw.size() > kMaxXmlAttributeBytes) {
            // The problem is raised once. Later attributes are still tested, so a smaller one can
            // still fit under the byte limit.
            if (!attributesFull_) {
                attributesFull_ = true;
                Problem(line_, "more attributes than any gauge holds; the rest are not kept");
            }
            return;
        }
        XmlAttribute attribute;
        // The offsets are 32-bit; the byte limit keeps every one of them well within that range.
        attribute.nameStart = static_cast<std::uint32_t>(store.size());
        attribute.nameSize = static_cast<std::uint32_t>(name.size());
        store.append(name);
        attribute.valueStart = static_cast<std::uint32_t>(store.size());
        int unknown = 0;
        // Unknown entities in values are kept as written, and no problem is reported for them.
        AppendDecodedEntities(raw, store, unknown);
        attribute.valueSize = static_cast<std::uint32_t>(store.size() - attribute.valueStart);
        doc_.attributes.push_back(attribute);
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    bool stopped_ = false;
    bool attributesFull_ = false;
    XmlDocument doc_;
    std::vector<std::size_t> open_;
    std::unordered_map<std::string, std::size_t> openNames_;  // how many open elements have each name
};

}  // namespace

// A linear scan of the element's own span; when a name appears twice in a tag, the first one wins.
std::optional<std::string_view> XmlDocument::Attribute(const XmlElement& element,
                                                       std::string_view name) const {
    const std::string_view store(attributeText);
    for (std::uint32_t i = 0; i < element.attributeCount; ++i) {
        const XmlAttribute& attribute = attributes[element.firstAttribute + i];
        if (EqualsIgnoringCase(store.substr(attribute.nameStart, attribute.nameSize), name))
            return store.substr(attribute.valueStart, attribute.valueSize);
    }
    return std::nullopt;
}

void AppendDecodedEntities(std::string_view text, std::string& out, int& unknown,
                           std::size_t* firstUnknown) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Each search starts just past the last reference, so the text is scanned once overall.
        const std::size_t amp = text.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, amp - i));
        // Entity names are short; a far ';' belongs to something else.
        const std::size_t near = text.substr(amp + 1, kMaxReferenceLength).find(';');
        const std::size_t semicolon = near == std::string_view::npos ? near : amp + 1 + near;
        if (semicolon == std::string_view::npos) {
            // The post-increment tests the old count, so only the first fault's offset is stored.
            // The '&' is kept, and scanning resumes right after it.
            if (unknown++ == 0 && firstUnknown != nullptr) *firstUnknown = amp;
            out += '&';
            i = amp + 1;
            continue;
        }
        const std::string_view body = text.substr(amp + 1, semicolon - amp - 1);
        std::uint32_t codePoint = 0;
        if (body == "lt")
            out += '<';
        else if (body == "gt")
            out += '>';
        else if (body == "amp")
            out += '&';
        else if (body == "quot")
            out += '"';
        else if (body == "apos")
            out += '\'';
        else if (CharacterReference(body, codePoint))
            AppendUtf8(out, codePoint);
        else {
            if (unknown++ == 0 && firstUnknown != nullptr) *firstUnknown = amp;
            // The whole reference, '&' through ';', is kept unchanged.
            out.append(text.substr(amp, semicolon - amp + 1));
        }
        i = semicolon + 1;
    }
}

// Each call builds a fresh Parser, so nothing is carried over from one document to the next.
XmlDocument ParseXml(std::string_view content) { return Parser(content).Run(); }
