// The XML reader: entities decoded where they are short and kept where they
// are not, attributes kept compactly and found without regard to case, and
// the document's attribute bounds.
#include <gtest/gtest.h>

#include <string>

#include "emulator/panel/xml_document.h"

namespace {

// Wraps the body in an <a> element and returns that element's text. Index 1 is the <a> element
// because the parsed elements begin with one that is not a written tag; the four elements parsed
// from three tags below show this.
std::string TextOf(const std::string& body) {
    const XmlDocument doc = ParseXml("<a>" + body + "</a>");
    return doc.elements.at(1).text;
}

TEST(XmlDocument, EntitiesDecodeOnlyWhenShortAndKnown) {
    struct Case {
        const char* written;
        const char* read;
        bool fault;
    };
    // A reference is decoded only when its name is known or it names a valid code point. Anything
    // else is kept as written and recorded as a problem: names of 11 or 12 letters, an '&' whose
    // ';' is too far off, and code points 0, 0xD800 or 0x110000.
    const Case cases[] = {
        {"1 &lt; 2 &amp;&amp; 3 &gt; 2", "1 < 2 && 3 > 2", false},
        {"&quot;&apos;&#65;&#x42;&#X10FFFF;", "\"'AB\xF4\x8F\xBF\xBF", false},
        // A ';' more than a reference's length away belongs to something else.
        {"a & b ; c", "a & b ; c", true},
        {"&abcdefghijk;", "&abcdefghijk;", true},
        {"&abcdefghijkl;", "&abcdefghijkl;", true},
        {"&#0; &#xD800; &#x110000;", "&#0; &#xD800; &#x110000;", true},
        {"&&&&", "&&&&", true},
    };
    for (const Case& c : cases) {
        const XmlDocument doc = ParseXml(std::string("<a>") + c.written + "</a>");
        EXPECT_EQ(doc.elements.at(1).text, c.read) << c.written;
        // A case faults when the parse records any problem.
        EXPECT_EQ(!doc.problems.empty(), c.fault) << c.written;
    }
    // Text inside CDATA is taken as it stands, with no entity decoding.
    EXPECT_EQ(TextOf("x<![CDATA[&lt;]]>"), "x&lt;");
}

TEST(XmlDocument, AttributesAreFoundWithoutRegardToCaseAndDecoded) {
    // Values may be single-quoted, double-quoted or, as in ID=x, unquoted, and entities in them
    // are decoded.
    const XmlDocument doc = ParseXml("<g Name='gauge &amp; co' b=\"2\"><e ID=x/><f/></g>");
    ASSERT_EQ(doc.elements.size(), 4u);
    EXPECT_EQ(doc.Attribute(doc.elements[1], "name").value_or("-"), "gauge & co");
    EXPECT_EQ(doc.Attribute(doc.elements[1], "B").value_or("-"), "2");
    // Lookup reads only the given element's own attributes, so the child's ID is not found on <g>.
    EXPECT_FALSE(doc.Attribute(doc.elements[1], "id").has_value());
    EXPECT_EQ(doc.Attribute(doc.elements[2], "id").value_or("-"), "x");
    EXPECT_FALSE(doc.Attribute(doc.elements[3], "id").has_value());
    EXPECT_TRUE(doc.problems.empty());
}

TEST(XmlDocument, AttributesBeyondTheDocumentsBoundsAreNotKept) {
    // Too many attributes: the first ones are kept, the document read on.
    std::string many = "<g";
    // Each " a" is an attribute name with no value, so the tag carries ten more than
    // kMaxXmlAttributes before 'last'.
    for (std::size_t i = 0; i < kMaxXmlAttributes + 10; ++i) many += " a";
    many += " last='1'><e id='after'/></g>";
    const XmlDocument counted = ParseXml(many);
    EXPECT_EQ(counted.attributes.size(), kMaxXmlAttributes);
    // One problem is recorded for the whole overflow, not one per dropped attribute.
    ASSERT_EQ(counted.problems.size(), 1u);
    EXPECT_EQ(counted.problems[0].message,
              "more attributes than any gauge holds; the rest are not kept");
    EXPECT_FALSE(counted.Attribute(counted.elements.at(1), "last").has_value());
    // Reading goes on past the overflow, so the first element, <g> and <e> are all present.
    EXPECT_EQ(counted.elements.size(), 3u);

    // Too many bytes of attribute values likewise.
    const std::string value(std::size_t{1024} * 1024, 'v');
    std::string large = "<g>";
    // Each <e> holds a 1 MiB value, and there are two more elements than kMaxXmlAttributeBytes can
    // hold, so the total goes past the bound.
    for (std::size_t i = 0; i < kMaxXmlAttributeBytes / value.size() + 2; ++i)
        large += "<e a='" + value + "'/>";
    large += "</g>";
    const XmlDocument sized = ParseXml(large);
    EXPECT_LE(sized.attributeText.size(), kMaxXmlAttributeBytes);
    // Fewer attributes than elements are kept, so at least one value was dropped.
    EXPECT_LT(sized.attributes.size(), kMaxXmlAttributeBytes / value.size() + 2);
    ASSERT_EQ(sized.problems.size(), 1u);
    EXPECT_EQ(sized.problems[0].message, "more attributes than any gauge holds; the rest are not kept");
}

TEST(XmlDocument, ProblemsShowAnExcerptOfALongName) {
    const std::string name(5000, 'n');
    const XmlDocument doc = ParseXml("<" + name + " !>");
    ASSERT_FALSE(doc.problems.empty());
    // The 5000-byte name is shortened in the message, which stays under 200 bytes yet still shows
    // the start of the tag's name.
    EXPECT_LT(doc.problems[0].message.size(), 200u);
    EXPECT_NE(doc.problems[0].message.find("an unexpected '!' in the tag <nnnn"), std::string::npos);
}

}  // namespace
