// A small, tolerant XML reader for the subset that gauge and add-on files
// use: elements, attributes, character data, CDATA, comments, processing
// instructions. Every element keeps its line; character data keeps its line
// ends (a comment inside it leaves only its line ends behind) so that a
// position inside a script maps back to the file. Declarations in a DOCTYPE
// are skipped, never expanded, so no entity can multiply the input. Faults
// (an element never closed, a stray '<', an unknown entity) become problems
// with their line, and reading goes on where it can. Every byte is looked at
// a bounded number of times, and attributes are kept back to back in one
// buffer, so time and memory grow in step with the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/panel/source_location.h"

// One attribute: its name and its value (entities decoded) as spans of
// XmlDocument::attributeText.
struct XmlAttribute {
    std::uint32_t nameStart = 0;
    std::uint32_t nameSize = 0;
    std::uint32_t valueStart = 0;
    std::uint32_t valueSize = 0;
};

struct XmlElement {
    std::string name;
    int line = 0;  // of the start tag's '<'
    // The element's attributes: XmlDocument::attributes[firstAttribute,
    // firstAttribute + attributeCount).
    std::uint32_t firstAttribute = 0;
    std::uint32_t attributeCount = 0;
    std::size_t parent = 0;             // index in XmlDocument::elements; the root's is itself
    std::vector<std::size_t> children;  // indices, in document order
    std::string text;                   // the element's own character data, decoded
    int textLine = 0;                   // line where `text` begins (0 when there is none)
};

struct XmlProblem {
    int line = 0;
    std::string message;
};

struct XmlDocument {
    // Element 0 is the document itself (name ""); the file's elements follow
    // in document order, so a parent always comes before its children.
    std::vector<XmlElement> elements;
    std::vector<XmlProblem> problems;
    std::vector<XmlAttribute> attributes;  // every element's, in document order
    std::string attributeText;             // their names and values, back to back

    // The value of `element`'s attribute `name` (compared without regard to
    // case), or nothing.
    std::optional<std::string_view> Attribute(const XmlElement& element, std::string_view name) const;
};

// Limits that keep any input within bounded time and memory: nesting depth,
// elements, attributes and the bytes of their names and values, a document.
// Real gauges stay far below each (a large one holds some thousands of
// elements and attributes).
constexpr std::size_t kMaxXmlDepth = 256;
constexpr std::size_t kMaxXmlElements = 200000;
constexpr std::size_t kMaxXmlAttributes = 500000;
constexpr std::size_t kMaxXmlAttributeBytes = std::size_t{16} * 1024 * 1024;

XmlDocument ParseXml(std::string_view content);

// Decodes the five named entities and numeric character references onto
// the end of `out`; an unknown or malformed one is kept as written and
// counted in `unknown`, the offset of the first in `text` kept in
// `firstUnknown` when given. A reference is short: a ';' is looked for only
// in the few bytes after each '&'.
void AppendDecodedEntities(std::string_view text, std::string& out, int& unknown,
                           std::size_t* firstUnknown = nullptr);
