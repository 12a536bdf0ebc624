// A small, tolerant XML reader for the subset that gauge and add-on files
// use: elements, attributes, character data, CDATA, comments, processing
// instructions. Every element keeps its line; character data keeps its line
// ends (a comment inside it leaves only its line ends behind) so that a
// position inside a script maps back to the file. Declarations in a DOCTYPE
// are skipped, never expanded, so no entity can multiply the input. Faults
// (an element never closed, a stray '<', an unknown entity) become problems
// with their line, and reading goes on where it can.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/panel/source_location.h"

struct XmlAttribute {
    std::string name;
    std::string value;  // entities decoded
};

struct XmlElement {
    std::string name;
    int line = 0;  // of the start tag's '<'
    std::vector<XmlAttribute> attributes;
    std::size_t parent = 0;             // index in XmlDocument::elements; the root's is itself
    std::vector<std::size_t> children;  // indices, in document order
    std::string text;                   // the element's own character data, decoded
    int textLine = 0;                   // line where `text` begins (0 when there is none)

    // The value of the attribute `name` (compared without regard to case),
    // or nullptr.
    const std::string* Attribute(std::string_view attributeName) const;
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
};

// Limits that keep any input within bounded time and memory.
constexpr std::size_t kMaxXmlDepth = 256;
constexpr std::size_t kMaxXmlElements = 200000;

XmlDocument ParseXml(std::string_view content);

// Decodes the five named entities and numeric character references; an
// unknown or malformed one is kept as written and counted in `unknown`.
std::string DecodeEntities(std::string_view text, int& unknown);
