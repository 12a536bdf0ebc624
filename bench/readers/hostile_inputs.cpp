// The hostile inputs of the readers' bench and fuzz seeds.
#include "hostile_inputs.h"

#include <algorithm>
#include <string>

namespace {

// `head`, then `unit(out, i)` for i = 0, 1, ... while the text stays below
// `size` less the tail, then `tail`.
template <typename Unit>
std::string Fill(std::size_t size, const std::string& head, Unit unit, const std::string& tail) {
    // Reserving 256 bytes past `size` leaves room for the last unit, which may overshoot, and for
    // the tail, so the loop rarely reallocates.
    std::string out = head;
    out.reserve(size + 256);
    // Units are added while text plus tail stays below `size`: with a 15-byte head, a 4-byte unit,
    // a 17-byte tail and size 100, 17 units bring the text to 83 and the tail ends it at exactly
    // 100. A size below head plus tail still gives both.
    for (std::size_t i = 0; out.size() + tail.size() < size; ++i) unit(out, i);
    out += tail;
    return out;
}

std::string Repeat(std::size_t size, const std::string& head, const std::string& unit,
                   const std::string& tail) {
    // Repeat ignores the unit index and appends the same text each time.
    return Fill(
        size, head, [&](std::string& out, std::size_t) { out += unit; }, tail);
}

// --- XML gauges ---

std::string UnclosedMacroCalls(std::size_t size) {
    // Each unit opens a call of the defined macro `m` that is never closed.
    return Repeat(size, "<Gauge><Macro Name=\"m\">1</Macro><Update>", "@m( ", "</Update></Gauge>");
}

std::string EntityRunInText(std::size_t size) {
    return Repeat(size, "<Gauge><Update>", "&", "</Update></Gauge>");
}

std::string EntityRunInAttribute(std::size_t size) {
    return Repeat(size, "<Gauge><Update Frequency=\"", "&", "\">1</Update></Gauge>");
}

// Each unit is one attribute name with no value.
std::string ManyAttributes(std::size_t size) { return Repeat(size, "<Gauge", " a", "/>"); }

std::string LongAttributeValues(std::size_t size) {
    // Each element carries a 4000-byte value, so the count of elements is about size / 4009.
    return Fill(
        size, "<Gauge>",
        [](std::string& out, std::size_t) { out += "<E a=\"" + std::string(4000, 'v') + "\"/>"; },
        "</Gauge>");
}

// Many scripts under 250 ancestors that hold many attributes but no label:
// finding each script's owner once meant reading all of them.
std::string OwnersUnderWideAncestors(std::size_t size) {
    std::string head = "<Gauge>";
    std::string tail;
    // A quarter of the size spread over 250 ancestors at about 6 bytes per attribute: a size of
    // 6,000,000 gives 1000 attributes on each ancestor. A size below 6000 gives none.
    const std::size_t attributes = size / 4 / 250 / 6;
    for (int depth = 0; depth < 250; ++depth) {
        head += "<E";
        for (std::size_t i = 0; i < attributes; ++i)
            head.append(" x").append(std::to_string(i % 100)).append("=\"\"");
        head += ">";
        tail += "</E>";
    }
    tail += "</Gauge>";
    // The scripts fill the rest inside the innermost ancestor, before the 250 end tags.
    return Fill(
        size, head, [](std::string& out, std::size_t) { out += "<Value>1</Value>"; }, tail);
}

std::string DeepNestingRepeated(std::size_t size) {
    // Immediately invoked lambdas build the 250 opening and the 250 closing tags once, before the
    // repetition.
    const std::string open = [] {
        std::string text;
        for (int i = 0; i < 250; ++i) text += "<E>";
        return text;
    }();
    const std::string close = [] {
        std::string text;
        for (int i = 0; i < 250; ++i) text += "</E>";
        return text;
    }();
    // Each unit is a complete subtree 250 levels deep, so the depth falls back to one between
    // units.
    return Repeat(size, "<Gauge>", open + "<Visible>1</Visible>" + close, "</Gauge>");
}

std::string ManyElements(std::size_t size) { return Repeat(size, "<Gauge>", "<E/>", "</Gauge>"); }

std::string ManyFormattedBlocks(std::size_t size) {
    return Repeat(size, "<Gauge><String>", "%(1)%", "</String></Gauge>");
}

std::string ManyMacrosUsed(std::size_t size) {
    // The first half defines macros m0, m1, ... whose bodies are their own indices, then opens an
    // Update.
    std::string text = Fill(
        size / 2, "<Gauge>",
        [](std::string& out, std::size_t i) {
            out += "<Macro Name=\"m" + std::to_string(i) + "\">" + std::to_string(i) + "</Macro>";
        },
        "<Update>");
    // The index restarts at 0, so the uses name the macros in the order they were defined.
    return Fill(
        size, text, [](std::string& out, std::size_t i) { out += "@m" + std::to_string(i) + " "; },
        "</Update></Gauge>");
}

std::string UndefinedMacros(std::size_t size) {
    return Fill(
        size, "<Gauge><Update>",
        [](std::string& out, std::size_t i) { out += "@u" + std::to_string(i) + " "; },
        "</Update></Gauge>");
}

// Each script names a macro that expands to a million copies.
std::string MacroBombInEveryScript(std::size_t size) {
    // m0 holds one reference, and each level holds 10 calls of the level below: m1 expands to 10
    // references, m2 to 100, and m6 to 1,000,000.
    std::string head = "<Gauge><Macro Name=\"m0\">(L:x)</Macro>";
    for (int level = 1; level <= 6; ++level) {
        head += "<Macro Name=\"m" + std::to_string(level) + "\">";
        for (int k = 0; k < 10; ++k) head += "@m" + std::to_string(level - 1) + " ";
        head += "</Macro>";
    }
    // Every unit is another Update script that calls m6.
    return Repeat(size, head, "<Update>@m6</Update>", "</Gauge>");
}

std::string NestedMacroArguments(std::size_t size) {
    // Each unit nests 18 calls of `m`, whose body wraps its argument `@1` in parentheses.
    return Repeat(size, "<Gauge><Macro Name=\"m\">(@1)</Macro><Update>",
                  "@m(@m(@m(@m(@m(@m(@m(@m(@m(@m(@m(@m(@m(@m(@m(@m(@m(@m(1)))))))))))))))))) ",
                  "</Update></Gauge>");
}

std::string StrayLessThan(std::size_t size) {
    return Repeat(size, "<Gauge><Update>", "< ", "</Update></Gauge>");
}

// A long name, then bytes that are no attribute: each is a fault of the tag.
std::string LongNameWithFaults(std::size_t size) {
    // The name is min(60000, size / 4) bytes: 25000 for a size of 100000, and 60000 for any size
    // of 240000 or more.
    return Repeat(size, "<Gauge><" + std::string(std::min<std::size_t>(60000, size / 4), 'n') + " ", "!",
                  "/></Gauge>");
}

std::string EndTagsClosingNothing(std::size_t size) {
    std::string head = "<Gauge>";
    for (int i = 0; i < 250; ++i)
        head += "<E" + std::string(std::min<std::size_t>(200, size / 1024), 'e') + ">";
    return Repeat(size, head, "</F>", "</Gauge>");
}

std::string ManyScriptsInOneUpdate(std::size_t size) {
    // Many Script elements follow one Frequency element inside a single Update.
    return Repeat(size, "<SimBase.Document><SimGauge.Gauge><Update><Frequency>50</Frequency>",
                  "<Script>1</Script>", "</Update></SimGauge.Gauge></SimBase.Document>");
}

// --- panel.cfg ---

std::string LongGaugeLines(std::size_t size) {
    // Each gauge line has a long run of empty comma-separated fields, up to 60000 of them.
    return Repeat(size, "[Window00]\n",
                  "gauge00=a!b," + std::string(std::min<std::size_t>(60000, size / 4), ',') + "\n", "");
}

std::string OverlongLines(std::size_t size) {
    // Every line carries 70000 semicolons after the key.
    return Repeat(size, "[Window00]\n", "gauge00=" + std::string(70000, ';') + "\n", "");
}

std::string ManySections(std::size_t size) {
    return Fill(
        size, "",
        [](std::string& out, std::size_t i) {
            // Even indices make Window sections and odd ones Vcockpit sections, and the numbers
            // wrap every 20000 entries: i = 20002 gives "[Window1]", the same section as i = 2.
            out += (i % 2 == 0 ? "[Window" : "[Vcockpit") + std::to_string(i % 20000 / 2) +
                   "]\nident=" + std::to_string(i) + "\n";
        },
        "");
}

std::string ManyGaugeLines(std::size_t size) {
    return Fill(
        size, "[Window Titles]\nWindow00=Main\n[Window00]\n",
        [](std::string& out, std::size_t i) { out += "gauge" + std::to_string(i % 10) + "=a!b,,,,,\n"; },
        "");
}

std::string StrayLines(std::size_t size) { return Repeat(size, "[Window00]\n", "x\n", ""); }

std::string ManyTitles(std::size_t size) {
    return Fill(
        size, "[Window Titles]\n",
        [](std::string& out, std::size_t i) {
            // Titles cycle through Window0 to Window9999, so later lines repeat earlier keys.
            out += "Window" + std::to_string(i % 10000) + "=Title\n";
        },
        "");
}

std::string TrailingComments(std::size_t size) {
    return Repeat(size, "[Window00]\n",
                  "ident=1 " + std::string(1000, ';') + std::string(1000, '/') + "\n", "");
}

// --- add-on.xml ---

std::string ManyComponents(std::size_t size) {
    return Repeat(size, "<SimBase.Document Type=\"AddOnXml\"><AddOn.Name>n</AddOn.Name>",
                  "<AddOn.Component><Category>Gauges</Category><Path>Gauges</Path></AddOn.Component>",
                  "</SimBase.Document>");
}

// --- scripts ---

std::string LongScriptToken(std::size_t size) { return std::string(size, 'w'); }

std::string ManyScriptTokens(std::size_t size) { return Repeat(size, "", "1 ", ""); }

// Each unit opens a reference without a closing parenthesis.
std::string UnclosedReferences(std::size_t size) { return Repeat(size, "", "(L:", ""); }

std::string UnclosedComments(std::size_t size) { return Repeat(size, "", "(* ", ""); }

std::string UnclosedQuotes(std::size_t size) { return Repeat(size, "", "'a ", ""); }

std::string ManyReferences(std::size_t size) { return Repeat(size, "", "(L:x) (>L:x) ", ""); }

}  // namespace

// Returns the name of each of the four readers, and "?" for any other value.
const char* HostileReaderName(HostileReader reader) {
    switch (reader) {
    case HostileReader::XmlGauge: return "xml_gauge";
    case HostileReader::PanelConfig: return "panel_config";
    case HostileReader::Addon: return "addon";
    case HostileReader::Script: return "script";
    }
    return "?";
}

const std::vector<HostileInput>& HostileInputs() {
    using R = HostileReader;
    // A function-local static, built on the first call and shared by every later call.
    static const std::vector<HostileInput> inputs = {
        {"unclosed-macro-calls", R::XmlGauge, UnclosedMacroCalls},
        {"entity-run-in-text", R::XmlGauge, EntityRunInText},
        {"entity-run-in-attribute", R::XmlGauge, EntityRunInAttribute},
        {"many-attributes", R::XmlGauge, ManyAttributes},
        {"long-attribute-values", R::XmlGauge, LongAttributeValues},
        {"owners-under-wide-ancestors", R::XmlGauge, OwnersUnderWideAncestors},
        {"deep-nesting-repeated", R::XmlGauge, DeepNestingRepeated},
        {"many-elements", R::XmlGauge, ManyElements},
        {"many-formatted-blocks", R::XmlGauge, ManyFormattedBlocks},
        {"many-macros-used", R::XmlGauge, ManyMacrosUsed},
        {"undefined-macros", R::XmlGauge, UndefinedMacros},
        {"macro-bomb-in-every-script", R::XmlGauge, MacroBombInEveryScript, false},
        {"nested-macro-arguments", R::XmlGauge, NestedMacroArguments},
        {"stray-less-than", R::XmlGauge, StrayLessThan},
        {"long-name-with-faults", R::XmlGauge, LongNameWithFaults},
        {"end-tags-closing-nothing", R::XmlGauge, EndTagsClosingNothing},
        {"many-scripts-in-one-update", R::XmlGauge, ManyScriptsInOneUpdate},
        {"long-gauge-lines", R::PanelConfig, LongGaugeLines},
        {"overlong-lines", R::PanelConfig, OverlongLines},
        {"many-sections", R::PanelConfig, ManySections},
        {"many-gauge-lines", R::PanelConfig, ManyGaugeLines},
        {"many-titles", R::PanelConfig, ManyTitles},
        {"stray-lines", R::PanelConfig, StrayLines},
        {"trailing-comments", R::PanelConfig, TrailingComments},
        {"many-components", R::Addon, ManyComponents},
        {"long-script-token", R::Script, LongScriptToken},
        {"many-script-tokens", R::Script, ManyScriptTokens},
        {"unclosed-references", R::Script, UnclosedReferences},
        {"unclosed-comments", R::Script, UnclosedComments},
        {"unclosed-quotes", R::Script, UnclosedQuotes},
        {"many-references", R::Script, ManyReferences},
    };
    // The reference stays valid for the rest of the program.
    return inputs;
}
