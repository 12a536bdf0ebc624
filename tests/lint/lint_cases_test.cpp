// One table of lint cases: a panel.cfg and a gauge or two written to a
// folder of their own, a rule's finding expected at its file and line, or a
// case that must give no finding of that rule. Each rule has a case that
// fires it and one that must not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "emulator/commands/check_command.h"
#include "pe_builder.h"

namespace {

namespace fs = std::filesystem;

// Line 6 places Cases!g, line 7 Cases!h; the module is placed and its
// variables used, so that only the lint speaks.
const char kPanel[] =
    "[Window Titles]\n"
    "Window00=Main\n"
    "[Window00]\n"
    "visible=1\n"
    "gauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 1\n"
    "gauge01=Cases!g, 0,0,10,10\n"
    "gauge02=Cases!h, 0,0,10,10\n";

// g.xml: the script on line 3.
std::string Update(const std::string& script) {
    return "<Gauge Name=\"g\">\n<Update>\n" + script + "\n</Update>\n</Gauge>\n";
}

// h.xml: writes the module's first ident, and whatever else is asked, on line 3.
std::string Other(const std::string& script = "") {
    return "<Gauge Name=\"h\">\n<Update>\n" + script + " 0 (>L:window_id_00)\n</Update>\n</Gauge>\n";
}

// g.xml with a formatted text on line 4 (and optional children before it).
std::string Text(const std::string& text, const std::string& children = "") {
    return "<Gauge Name=\"g\">\n<Element>\n<Text X=\"10\" Y=\"10\">\n<String>" + text + "</String>" +
           children + "\n</Text>\n</Element>\n</Gauge>\n";
}

// One row of the table: what to write, which rule to watch, and where and how its finding must
// appear, or that it must not appear at all.
struct LintCase {
    // Serves as the test's name and as part of the temporary folder's name. It must be unique in
    // the table and made only of characters gtest allows in a test name.
    const char* name;
    std::string gauge;  // g.xml
    std::string other;  // h.xml
    // Matched as the tag " [rule]" that must end a finding's line.
    const char* rule;
    // Only "panel.cfg" is looked up at the panel's own path; any other name is taken inside the
    // Cases folder.
    const char* file;  // "g.xml", "h.xml", "panel.cfg"
    // The line the finding's location must name. 0 means a finding with no line, whose location is
    // just the file followed by ": ".
    int line;
    // Must follow the location directly, as in "g.xml:3: error: ...", and needs only to be a
    // prefix of the rest of the line. A present message beginning "error:" also requires exit code
    // 1.
    const char* message;  // "severity: " and a part of the message
    // When false, any line ending in the rule's tag fails the row, wherever it points and whatever
    // it says; file, line and message then play no part.
    bool present = true;
    std::string panel = kPanel;
    // Paths relative to Cases/, each made as a small file holding "BM". A path with a folder in
    // it, such as "640/dial.bmp", gets that folder made first.
    std::vector<std::string> images = {};  // empty files to make under Cases/
    // When true, an empty SimGauges folder is passed with --gauges.
    // GaugeFileMissingWithoutTheGaugesFolder shows that gauge-file-missing reports nothing without
    // one.
    bool gaugesFolder = false;             // give --gauges (an empty folder)
};

// A case of gauge-file-missing: kPanel with `line` as gauge03 (line 8),
// the simulator's Gauges folder given, empty.
LintCase MissingGaugeFile(const char* name, const std::string& line, const char* message,
                          bool present = true) {
    return {name,
            Update(""),
            Other(),
            "gauge-file-missing",
            "panel.cfg",
            8,
            message,
            present,
            std::string(kPanel) + "gauge03=" + line + "\n",
            {},
            true};
}

// Rows are grouped by the area of their rules. Where a finding is due, its message is a prefix of
// what check prints, so a row fixes the wording it cares about and leaves the rest free.
std::vector<LintCase> Cases() {
    return {
        // Parentheses and quotes.
        {"ReferenceNotClosed", Update("1 (>L:Lamp, bool\n(L:Lamp, bool) p"), Other(),
         "unbalanced-parenthesis", "g.xml", 3,
         "error: \"(>L:Lamp,\": a ( that is not closed by ) on its line"},
        {"StrayClosing", Update("1 ) (>L:Lamp, bool) (L:Lamp, bool) p"), Other(),
         "unbalanced-parenthesis", "g.xml", 3, "error: \")\": a ) that closes no ("},
        {"ReferencesClosed", Update("(L:Lamp, bool) (>L:Lamp, bool) (* a comment *)"), Other(),
         "unbalanced-parenthesis", "g.xml", 3, "error:", false},
        {"CommentNotClosed", Update("1 (>L:Lamp, bool) (L:Lamp, bool) p (* left open"), Other(),
         "unbalanced-parenthesis", "g.xml", 3, "error: the comment (* is never closed"},
        {"QuoteNotClosed", Update("'abc (>L:Name, string) (L:Name, string) p"), Other(),
         "unclosed-quote", "g.xml", 3, "error: \"'abc\": the string's closing ' is missing"},
        {"QuotesClosed", Update("'a b c' (>L:Name, string) (L:Name, string) p"), Other(),
         "unclosed-quote", "g.xml", 3, "error:", false},
        // The language's words and the stack, path by path.
        {"UnknownWordWithTheNearest", Update("(L:Lamp, bool) ! scmpp (>L:Lamp, bool)"), Other(),
         "unknown-word", "g.xml", 3,
         "error: scmpp is no word of the script language; the nearest is scmp, so the simulator cannot "
         "run this script"},
        {"UnknownWordFarFromAny", Update("(L:Lamp, bool) zyxwvu (>L:Lamp, bool)"), Other(),
         "unknown-word", "g.xml", 3,
         "error: zyxwvu is no word of the script language, so the simulator cannot run this script"},
        {"KnownWords", Update("(L:Lamp, bool) not 2 min s0 l0 (>L:Lamp, bool)"), Other(), "unknown-word",
         "g.xml", 3, "error:", false},
        // In a script that writes the module's variables, the module's finding says it once.
        {"UnknownWordBesideTheModule", Update("1 (>L:Lamp, bool)"), Other("flipp"), "unknown-word",
         "h.xml", 3, "error:", false},
        {"UnderflowOnOnePath", Update("(L:Lamp, bool) if{ 1 } (>L:Lamp, bool)"), Other(),
         "stack-underflow", "g.xml", 3,
         "warning: (>L:Lamp, bool): takes 1 value more than the stack holds (on one path at least)"},
        {"BothPathsPush", Update("(L:Lamp, bool) if{ 1 } els{ 0 } (>L:Lamp, bool)"), Other(),
         "stack-underflow", "g.xml", 3, "warning:", false},
        {"UnderflowBesideTheModule", Update("1 (>L:Lamp, bool) (L:Lamp, bool) p"), Other("+"),
         "stack-underflow", "h.xml", 3, "warning: +: takes 2 values more than the stack holds"},
        // After % (which operand is which is not known) the depth is not known: nothing is said.
        {"UnsureWordSaysNothingAfter", Update("(L:Lamp, bool) 2 % + (>L:Lamp, bool)"), Other(),
         "stack-underflow", "g.xml", 3, "warning:", false},
        {"ValueLeftInAnUpdate", Update("(L:Lamp, bool) 1 (>L:Lamp, bool)"), Other(), "values-left-over",
         "g.xml", 3,
         "note: (>L:Lamp, bool): the script ends with 1 value left on the stack, where its kind wants "
         "none (on one path at least) (Update)"},
        {"TwoValuesLeftInAVisible",
         "<Gauge Name=\"g\">\n<Element>\n<Visible>(L:Lamp, bool) 1</Visible>\n</Element>\n"
         "<Update>1 (>L:Lamp, bool)</Update>\n</Gauge>\n",
         Other(), "values-left-over", "g.xml", 3,
         "note: 1: the script ends with 2 values on the stack, where its kind wants one"},
        {"OneValueInAVisible",
         "<Gauge Name=\"g\">\n<Element>\n<Visible>(L:Lamp, bool) !</Visible>\n</Element>\n"
         "<Update>1 (>L:Lamp, bool)</Update>\n</Gauge>\n",
         Other(), "values-left-over", "g.xml", 3, "note:", false},
        // Blocks.
        {"IfNeverClosed", Update("1 if{ 2 (>L:Lamp, bool)\n(L:Lamp, bool) p"), Other(),
         "unbalanced-block", "g.xml", 3, "error: if{ is never closed by }"},
        {"ClosingTooMany", Update("1 if{ 2 } } (>L:Lamp, bool) (L:Lamp, bool) p"), Other(),
         "unbalanced-block", "g.xml", 3, "error: } closes no if{ or els{ block"},
        {"ElseWithoutIf", Update("1 els{ 2 } (>L:Lamp, bool) (L:Lamp, bool) p"), Other(),
         "unbalanced-block", "g.xml", 3, "error: els{ follows no if{ ... } block"},
        {"BlocksPaired", Update("1 if{ 2 } els{ 3 if{ 4 } } (>L:Lamp, bool) (L:Lamp, bool) p"), Other(),
         "unbalanced-block", "g.xml", 3, "error:", false},
        // Formatted texts.
        {"TextIfNeverEnded", Text("%((L:window_id_00))%{if}on%{else}off"), Other(),
         "unbalanced-text-block", "g.xml", 4, "error: %{if} is never closed by %{end}"},
        {"TextScriptNeverClosed", Text("%((L:window_id_00)"), Other(), "unbalanced-text-block", "g.xml",
         4, "error: %( is never closed by )% in this text"},
        {"TextUpperCaseWord", Text("%((L:window_id_00))%{IF}on%{end}"), Other(), "unbalanced-text-block",
         "g.xml", 4, "error: %{IF}: the words are lower case"},
        {"TextNextWithoutLoop", Text("%((L:window_id_00))%{next}"), Other(), "unbalanced-text-block",
         "g.xml", 4, "error: %{next} follows no %{loop}"},
        {"TextValidForms",
         Text(
             "%((L:window_id_00))%{if}on%{else}off%{end} %((L:window_id_00))%{case}%{:0}A%{:1}B%{else}C "
             "%((L:window_id_00))%{loop}x%{next} %((L:window_id_00, number))!d! %((L:window_id_00))"),
         Other(), "unbalanced-text-block", "g.xml", 4, "error:", false},
        {"FontBeyondTheElements", Text("\\{fnt1}x"), Other(), "text-escape-target", "g.xml", 4,
         "warning: \\{fnt1} names the text element's Font number 1, but it has 0"},
        {"FontOfTheElement", Text("\\{fnt1}x\\{fnt}", "<Font FontFace=\"Arial\"/>"), Other(),
         "text-escape-target", "g.xml", 4, "warning:", false},
        // Registers.
        {"RegisterPastTheLast", Update("1 s50 p"), Other(), "register-out-of-range", "g.xml", 3,
         "error: s50: there are 50 registers, s0 to s49"},
        {"LastRegister", Update("1 sp49 l49 p"), Other(), "register-out-of-range", "g.xml", 3,
         "error:", false},
        {"RegisterNeverStored", Update("l3 (>L:Lamp, bool) (L:Lamp, bool) p"), Other(),
         "register-never-set", "g.xml", 3,
         "warning: l3 loads a register that no script of this gauge stores"},
        {"RegisterStoredByAnotherScript",
         "<Gauge Name=\"g\">\n<Update>\n1 sp3\n</Update>\n<Element><Visible>l3</Visible></Element>\n</Gauge>\n",
         Other(), "register-never-set", "g.xml", 5, "warning:", false},
        {"LuaScript", Update("!lua varset(\"L:Lamp\", 1)"), Other(), "lua-not-linted", "g.xml", 3,
         "note: 1 script of this gauge is written in Lua (!lua)"},
        {"LuaWritesANameRead",
         "<Gauge Name=\"g\">\n<Update>\n!lua varset(\"L:Lamp\", 1)\n</Update>\n"
         "<Element><Visible>(L:Lamp, bool)</Visible></Element>\n</Gauge>\n",
         Other(), "read-never-written", "g.xml", 5, "note:", false},
        {"LuaOnlyInAComment", Update("1 (>L:Lamp, bool) (* !lua *) (L:Lamp, bool) p"), Other(),
         "lua-not-linted", "g.xml", 3, "note:", false},
        // L: names across the aircraft.
        {"ReadNeverWritten", Update("(L:Lonely, bool) p"), Other(), "read-never-written", "g.xml", 3,
         "note: L:Lonely is read, but no XML gauge writes it"},
        {"ReadWrittenByAnotherGauge", Update("(L:Shared, bool) p"), Other("1 (>L:Shared, bool)"),
         "read-never-written", "g.xml", 3, "note:", false},
        {"WrittenInAnotherCase", Update("(L:SHARED, bool) p"), Other("1 (>L:shared, bool)"),
         "near-miss-name", "g.xml", 3, "error:", false},
        {"UnitGluedOn", Update("(L:bottleselect.bool) p"), Other("1 (>L:BottleSelect, bool)"),
         "near-miss-name", "g.xml", 3,
         "error: L:bottleselect.bool is read, but no gauge writes it; a gauge writes L:BottleSelect"},
        {"OtherSeparator", Update("(L:Bottle_Select, bool) p"), Other("1 (>L:Bottle Select, bool)"),
         "near-miss-name", "g.xml", 3,
         "error: L:Bottle_Select is read, but no gauge writes it; a gauge writes"},
        {"LettersSwapped", Update("(L:Ladnig Light, bool) p"), Other("1 (>L:Landig Light, bool)"),
         "near-miss-name", "g.xml", 3, "error: L:Ladnig Light is read"},
        {"LetterDropped", Update("(L:Landng Light, bool) p"), Other("1 (>L:Landing Light, bool)"),
         "near-miss-name", "g.xml", 3, "error: L:Landng Light is read"},
        {"AnotherDigitIsAnotherLight", Update("(L:Light1, bool) p"), Other("1 (>L:Light2, bool)"),
         "near-miss-name", "g.xml", 3, "error:", false},
        {"AnotherLastLetterIsAnotherPump", Update("(L:FuelPump, bool) p"),
         Other("1 (>L:FuelPumpL, bool)"), "near-miss-name", "g.xml", 3, "error:", false},
        {"WrittenNeverRead", Update("1 (>L:Unread, bool)"), Other(), "written-never-read", "g.xml", 3,
         "note: L:Unread is written, but no XML gauge reads it"},
        {"WrittenAndReadByAnother", Update("1 (>L:Shared, bool)"), Other("(L:shared, bool) p"),
         "written-never-read", "g.xml", 3, "note:", false},
        {"TheModulesVariablesAreCheckedElsewhere", Update("(L:tessel_quorin_00, bool) p"), Other(),
         "read-never-written", "g.xml", 3, "note:", false},
        // Prefixes, units, the simulator's names.
        {"AnotherSimulatorsPrefix", Update("(B:LIGHTING_LANDING_1) p"), Other(), "unknown-prefix",
         "g.xml", 3, "error: \"(B:LIGHTING_LANDING_1)\": the prefix B: is not the simulator's"},
        {"EnvironmentPrefix", Update("(E:ZULU TIME, seconds) p"), Other(), "unknown-prefix", "g.xml", 3,
         "error:", false},
        {"UnitMisspelt", Update("(A:AIRSPEED INDICATED, precent) p"), Other(), "unknown-unit", "g.xml",
         3, "warning: \"precent\" is no unit the simulator's table of units holds; nearest: percent"},
        {"UnitsInAnyCase", Update("(A:AIRSPEED INDICATED, Knots) (L:x, Percent Over 100) p p"),
         Other("1 (>L:x, number)"), "unknown-unit", "g.xml", 3, "warning:", false},
        {"UnitOnAnEvent", Update("1 (>K:TOGGLE_MASTER_BATTERY, number)"), Other(), "unit-on-event",
         "g.xml", 3, "warning: \"(>K:TOGGLE_MASTER_BATTERY, number)\": a K: event takes no unit"},
        {"EventWithoutUnit", Update("(>K:TOGGLE_MASTER_BATTERY)"), Other(), "unit-on-event", "g.xml", 3,
         "warning:", false},
        {"EventMisspelt", Update("(>K:TOGLE_MASTER_BATTERY)"), Other(), "unknown-key-event", "g.xml", 3,
         "warning: K:TOGLE_MASTER_BATTERY is not in the FSX/ESP-era list of key events (Prepar3D may know it); "
         "nearest: TOGGLE_MASTER_BATTERY"},
        {"EventOfTheList", Update("(>K:AP_MASTER)"), Other(), "unknown-key-event", "g.xml", 3,
         "warning:", false},
        {"VariableMisspelt", Update("(A:AIRSPEED INDICATD, knots) p"), Other(),
         "unknown-aircraft-variable", "g.xml", 3,
         "warning: A:AIRSPEED INDICATD is not in the FSX/ESP-era list of aircraft variables"},
        {"OlderSpellings", Update("(A:COM1 ACTIVE FREQUENCY, mhz) (A:GENERAL ENG1 RPM, rpm) p p"),
         Other(), "unknown-aircraft-variable", "g.xml", 3, "warning:", false},
        {"OlderSpellingNeedsNoIndex", Update("(A:COM1 ACTIVE FREQUENCY, mhz) p"), Other(),
         "variable-index", "g.xml", 3, "warning:", false},
        {"WriteNotSettable", Update("1 (>A:ABSOLUTE TIME, seconds)"), Other(), "not-settable", "g.xml",
         3, "warning: A:ABSOLUTE TIME is not settable"},
        {"WriteSettable", Update("1 (>A:ACCELERATION BODY X, feet per second squared)"), Other(),
         "not-settable", "g.xml", 3, "warning:", false},
        {"IndexMissing", Update("(A:GENERAL ENG RPM, rpm) p"), Other(), "variable-index", "g.xml", 3,
         "warning: A:GENERAL ENG RPM: GENERAL ENG RPM takes an index"},
        {"IndexOnAnInstrument", Update("(A:INDICATED ALTITUDE:2, feet) p"), Other(), "variable-index",
         "g.xml", 3, "warning:", false},
        {"IndexGiven", Update("(A:GENERAL ENG RPM:2, rpm) p"), Other(), "variable-index", "g.xml", 3,
         "warning:", false},
        // Files.
        {"ImageMissing",
         "<Gauge Name=\"g\">\n<Element>\n<Image Name=\"dial.bmp\"/>\n</Element>\n</Gauge>\n", Other(),
         "image-missing", "g.xml", 3, "error: the image dial.bmp is not in the gauge's folder"},
        {"ImageInAnotherCase",
         "<Gauge Name=\"g\">\n<Element>\n<Image Name=\"Dial.BMP\"/>\n</Element>\n</Gauge>\n",
         Other(),
         "image-missing",
         "g.xml",
         3,
         "error:",
         false,
         kPanel,
         {"dial.bmp"}},
        {"ImageInTheResolutionFolder",
         "<Gauge Name=\"g\">\n<Element>\n<Image Name=\"dial.bmp\" ImageSizes=\"10,10,16,16\"/>\n</Element>\n</Gauge>\n",
         Other(),
         "image-missing",
         "g.xml",
         3,
         "error:",
         false,
         kPanel,
         {"640/dial.bmp"}},
        {"ResolutionFolderWithoutFourSizes",
         "<Gauge Name=\"g\">\n<Element>\n<Image Name=\"dial.bmp\" ImageSizes=\"10,10\"/>\n</Element>\n</Gauge>\n",
         Other(),
         "image-missing",
         "g.xml",
         3,
         "error: the image dial.bmp",
         true,
         kPanel,
         {"640/dial.bmp"}},
        {"ImageOfTheNewSchema",
         "<SimBase.Document Type=\"AceXML\">\n<SimGauge.Gauge id=\"g\">\n<Element>\n<Image>\n<Name>knob.bmp</Name>"
         "\n</Image>\n</Element>\n</SimGauge.Gauge>\n</SimBase.Document>\n",
         Other(), "image-missing", "g.xml", 4, "error: the image knob.bmp is not in the gauge's folder"},
        {"MacroNeverUsed",
         "<Gauge Name=\"g\">\n<Macro Name=\"Unused\">1</Macro>\n<Macro Name=\"Lamp\">(L:window_id_00)</Macro>\n"
         "<Update>@Lamp p</Update>\n</Gauge>\n",
         Other(), "macro-unused", "g.xml", 2, "note: the macro Unused is defined but used nowhere"},
        {"MacroUsed",
         "<Gauge Name=\"g\">\n<Macro Name=\"Lamp\">(L:window_id_00)</Macro>\n<Update>@Lamp p</Update>\n</Gauge>\n",
         Other(), "macro-unused", "g.xml", 2, "note:", false},
        {"MacroNameInALongerOne",
         "<Gauge Name=\"g\">\n<Macro Name=\"L\">1</Macro>\n<Macro Name=\"Lamp\">(L:window_id_00)</Macro>\n"
         "<Update>@Lamp p</Update>\n</Gauge>\n",
         Other(), "macro-unused", "g.xml", 2, "note: the macro L is defined but used nowhere"},
        {"MacroNeverDefined",
         "<Gauge Name=\"g\">\n<Macro Name=\"Lamp\">(L:window_id_00)</Macro>\n<Update>@Lamp p\n"
         "@Lamps(2) p</Update>\n</Gauge>\n",
         Other(), "macro-undefined", "g.xml", 4,
         "error: the macro @Lamps is defined nowhere in this gauge: the script keeps it as written and "
         "does not run as meant; nearest: @Lamp"},
        {"MacroDefined",
         "<Gauge Name=\"g\">\n<Macro Name=\"Lamp\">(L:window_id_00)</Macro>\n<Update>@Lamp p</Update>\n"
         "</Gauge>\n",
         Other(), "macro-undefined", "g.xml", 3, "error:", false},
        // The name left as written is the one fault told: not the ( after it.
        {"UndefinedMacrosScriptNotLintedFurther",
         "<Gauge Name=\"g\">\n<Update>\n@Sw(1) @Swx(2) or p\n</Update>\n</Gauge>\n", Other(),
         "unbalanced-parenthesis", "g.xml", 3, "error:", false},
        {"MacroInAnotherCase",
         "<Gauge Name=\"g\">\n<Macro Name=\"Lamp\">(L:window_id_00)</Macro>\n<Update>@lamp p</Update>\n"
         "</Gauge>\n",
         Other(), "macro-case", "g.xml", 3,
         "warning: @lamp is defined in this gauge only as @Lamp; whether the simulator takes one for the "
         "other is not documented"},
        {"MacroInItsOwnCase",
         "<Gauge Name=\"g\">\n<Macro Name=\"Lamp\">(L:window_id_00)</Macro>\n<Update>@Lamp p</Update>\n"
         "</Gauge>\n",
         Other(), "macro-case", "g.xml", 3, "warning:", false},
        // The panel.cfg.
        {"GuageKey",
         Update(""),
         Other(),
         "misspelt-gauge-key",
         "panel.cfg",
         8,
         "error: guage03= is no gauge line: the simulator reads gaugeNN=",
         true,
         std::string(kPanel) + "guage03=Cases!g, 0,0,10,10\n",
         {}},
        {"GaugeKeyInTitles",
         Update(""),
         Other(),
         "misspelt-gauge-key",
         "panel.cfg",
         3,
         "error:",
         false,
         "[Window Titles]\nWindow00=Main\nguage=x\n[Window00]\nvisible=1\n"
         "gauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 1\ngauge01=Cases!h, 0,0,10,10\n",
         {}},
        {"SameLineTwice",
         Update(""),
         Other(),
         "duplicate-gauge-line",
         "panel.cfg",
         8,
         "warning: [Window00] places Cases!h again as at ",
         true,
         std::string(kPanel) + "gauge03=Cases!h, 0,0,10,10\n",
         {}},
        {"SameGaugeElsewhere",
         Update(""),
         Other(),
         "duplicate-gauge-line",
         "panel.cfg",
         8,
         "warning:",
         false,
         std::string(kPanel) + "gauge03=Cases!h, 20,0,10,10\n",
         {}},
        MissingGaugeFile(
            "GaugeFileMissing", "Nowhere!dial, 0,0,10,10",
            "error: Nowhere!dial: no such gauge in the panel's folder nor in the Gauges folders"),
        {"GaugeFileMissingWithoutTheGaugesFolder",
         Update(""),
         Other(),
         "gauge-file-missing",
         "panel.cfg",
         8,
         "error:",
         false,
         std::string(kPanel) + "gauge03=Nowhere!dial, 0,0,10,10\n",
         {}},
        // A near miss of the module's line is the module's findings' matter.
        MissingGaugeFile("GaugeFileMissingNotForANearMissOfTheModule",
                         "kvr_p3d_tesel_quorin_x64!tessel_qourin, 0,0,1,1", "error:", false),
        MissingGaugeFile("GaugeFileMissingForAGaugeNamedLikeTheModule",
                         "Vendor!tessel_quorin_lamps, 0,0,10,10",
                         "error: Vendor!tessel_quorin_lamps: no such gauge"),
        {"PanelWithoutTheModule",
         Update("(L:Shared, bool) p"),
         "<Gauge Name=\"h\">\n<Update>\n1 (>L:Shared, bool)\n</Update>\n</Gauge>\n",
         "module-not-used",
         "panel.cfg",
         0,
         "note: kvr_p3d_tessel_quorin_x64!tessel_quorin is not placed, and no gauge reads or writes its variables",
         true,
         "[Window Titles]\nWindow00=Main\n[Window00]\nvisible=1\ngauge01=Cases!g, 0,0,10,10\ngauge02=Cases!h, 0,0,10,10\n",
         {}},
        {"PanelReadingTheModuleWithoutIt", Update("(L:tessel_quorin_00, bool) p"), Other(),
         "module-not-used", "panel.cfg", 0, "note:", false,
         "[Window Titles]\nWindow00=Main\n[Window00]\nvisible=1\ngauge01=Cases!g, 0,0,10,10\n"},
        // A second line meant for the module, beside its placement.
        {"NearMissLineBesideThePlacement",
         Update(""),
         Other(),
         "module-line-near-miss",
         "panel.cfg",
         9,
         "warning: this line comes near the module's, \"kvr_p3d_tessel_quorin!tessel_quorin\", but the "
         "module's name is misspelt, and no gauge of that name is found: it places nothing in "
         "[Vcockpit01]; the module is placed at ",
         true,
         std::string(kPanel) + "[Vcockpit01]\ngauge00=kvr_p3d_tessel_quorin!tessel_quorin, 0,0,1,1, 1\n",
         {}},
        {"NearMissLineWhoseGaugeIsFound",
         Update(""),
         Other(),
         "module-line-near-miss",
         "panel.cfg",
         9,
         "warning:",
         false,
         std::string(kPanel) + "[Vcockpit01]\ngauge00=Cases!tessel_quorn, 0,0,1,1\n",
         {"tessel_quorn.xml"}},
        {"PanelWithAGaugeNamedLikeTheModule",
         Update("(L:Shared, bool) p"),
         "<Gauge Name=\"h\">\n<Update>\n1 (>L:Shared, bool)\n</Update>\n</Gauge>\n",
         "module-not-used",
         "panel.cfg",
         0,
         "note: kvr_p3d_tessel_quorin_x64!tessel_quorin is not placed",
         true,
         "[Window Titles]\nWindow00=Main\n[Window00]\nvisible=1\ngauge01=Cases!g, 0,0,10,10\n"
         "gauge02=Cases!h, 0,0,10,10\ngauge03=Terrain!tessellation, 0,0,10,10\n",
         {}},
        {"PanelWithANearMissOfTheModuleOnly",
         Update("(L:Shared, bool) p"),
         "<Gauge Name=\"h\">\n<Update>\n1 (>L:Shared, bool)\n</Update>\n</Gauge>\n",
         "module-not-used",
         "panel.cfg",
         0,
         "note:",
         false,
         "[Window Titles]\nWindow00=Main\n[Window00]\nvisible=1\ngauge01=Cases!g, 0,0,10,10\n"
         "gauge02=Cases!h, 0,0,10,10\ngauge03=kvr_p3d_tesel_quorn_x64!tesel_quorn, 0,0,1,1\n",
         {}},
        // Disable comments.
        {"DisableTheNextElement",
         "<Gauge Name=\"g\">\n<!-- check: disable register-out-of-range -->\n<Update>\n1 s50 p\n</Update>\n</Gauge>\n",
         Other(), "register-out-of-range", "g.xml", 4, "error:", false},
        {"DisableReachesOnlyTheNextElement",
         "<Gauge Name=\"g\">\n<!-- check: disable register-out-of-range -->\n<Update>\n1 s50 p\n</Update>\n"
         "<Update>\n1 s51 p\n</Update>\n</Gauge>\n",
         Other(), "register-out-of-range", "g.xml", 7, "error: s51: there are 50 registers"},
        {"DisableTheFile",
         "<!-- check: disable read-never-written, register-out-of-range -->\n<Gauge Name=\"g\">\n<Update>\n"
         "(L:Lonely, bool) 1 s50 p\n</Update>\n</Gauge>\n",
         Other(), "read-never-written", "g.xml", 4, "note:", false},
        {"DisableNamesARule",
         "<Gauge Name=\"g\">\n<!-- check: disable register-out-of-range -->\n</Gauge>\n", Other(),
         "disable-unknown-rule", "g.xml", 2, "warning:", false},
        {"DisableNamesNoRule",
         "<Gauge Name=\"g\">\n<!-- check: disable register-out-of-rang -->\n</Gauge>\n", Other(),
         "disable-unknown-rule", "g.xml", 2, "warning: \"register-out-of-rang\" names no rule"},
    };
}

// Lets gtest print a row by its name instead of the struct's raw bytes.
void PrintTo(const LintCase& lintCase, std::ostream* os) { *os << lintCase.name; }

class LintCaseTest : public ::testing::TestWithParam<LintCase> {};

// Each row runs in a folder of its own. The panel, a DLL under the module's file name, the two
// gauges and any images are written, check runs over the panel, and the folder is removed. The
// output is then scanned line by line for findings of the row's rule.
TEST_P(LintCaseTest, GivesTheRulesFindingAtItsLine) {
    const LintCase& lintCase = GetParam();
    // The process id and the row's name keep rows, and concurrent runs, out of one another's
    // folders.
    const fs::path folder = fs::temp_directory_path() /
                            ("tq-lint-" + std::to_string(::getpid()) + "-" + lintCase.name);
    fs::create_directories(folder / "Cases");
    // Binary mode writes the text byte for byte, with no newline translation.
    std::ofstream(folder / "panel.cfg", std::ios::binary) << lintCase.panel;
    // The file name matches the module on kPanel's gauge00 line, so the placed module has a file
    // of that name beside panel.cfg. Its bytes come from GaugeDll.
    WriteImageFile((folder / "kvr_p3d_tessel_quorin_x64.dll").string(), GaugeDll().Bytes());
    std::ofstream(folder / "Cases" / "g.xml", std::ios::binary) << lintCase.gauge;
    std::ofstream(folder / "Cases" / "h.xml", std::ios::binary) << lintCase.other;
    for (const std::string& image : lintCase.images) {
        // For a path such as "640/dial.bmp", the subfolder is created before the file.
        fs::create_directories((folder / "Cases" / image).parent_path());
        std::ofstream(folder / "Cases" / image) << "BM";
    }
    // Only the panel is named; rows without gaugesFolder rely on check finding Cases and the DLL
    // beside it in the panel's folder.
    std::vector<std::string> arguments{(folder / "panel.cfg").string()};
    // Only rows that ask for it get --gauges, and the folder given stays empty.
    if (lintCase.gaugesFolder) {
        fs::create_directories(folder / "SimGauges");
        arguments.insert(arguments.end(), {"--gauges", (folder / "SimGauges").string()});
    }
    std::ostringstream out;
    std::ostringstream err;
    // Runs the command in-process with DLL header inspection. Only stdout is scanned for findings;
    // stderr serves only in the failure message.
    const int exitCode = RunCheckCommand(arguments, InspectDllHeaders, out, err);
    // The folder is removed before the scan. The expected paths below are strings built from its
    // name, so they still match what check printed.
    fs::remove_all(folder);
    const std::string output = out.str();
    // The file part of the location as check prints it: the panel's own path, or the gauge's path
    // under Cases.
    const std::string file = std::string(lintCase.file) == "panel.cfg"
                                 ? (folder / "panel.cfg").string()
                                 : (folder / "Cases" / lintCase.file).string();
    const std::string where = lintCase.line > 0 ? file + ":" + std::to_string(lintCase.line) + ": "
                                                : file + ": ";
    const std::string tag = std::string(" [") + lintCase.rule + "]";
    bool found = false;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // A line belongs to the rule only when it ends with " [rule]". The size test keeps compare
        // inside the line, and a line that is the tag alone does not count.
        const bool ofTheRule = line.size() > tag.size() &&
                               line.compare(line.size() - tag.size(), tag.size(), tag) == 0;
        if (!ofTheRule) continue;
        // For a row that must stay silent, each line of the rule is reported as a failure of its
        // own, so all stray findings are listed, not just the first.
        if (!lintCase.present) {
            ADD_FAILURE() << "a finding of " << lintCase.rule << " that must not be:\n" << line;
            continue;
        }
        found = found || (line.rfind(where, 0) == 0 && line.find(lintCase.message) == where.size());
    }
    if (lintCase.present) {
        // On failure, prints the expected location, message and tag, then the whole output, stdout
        // first and then stderr.
        EXPECT_TRUE(found) << where << lintCase.message << tag << "\n" << output << err.str();
    }
    // Only present rows whose message begins "error:" check the exit code, which must then be 1.
    // Warnings, notes and rows that must stay silent leave it unchecked.
    const bool error = lintCase.present && std::string(lintCase.message).rfind("error:", 0) == 0;
    if (error) {
        EXPECT_EQ(exitCode, 1) << output;
    }
}

// Instantiates one test per row of Cases(), each named by its row's name rather than by an index.
INSTANTIATE_TEST_SUITE_P(Table, LintCaseTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<LintCase>& entry) {
                             return std::string(entry.param.name);
                         });

}  // namespace
