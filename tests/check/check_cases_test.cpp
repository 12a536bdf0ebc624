// One table of check cases: a panel.cfg and an XML gauge written to a
// folder of their own, the finding expected (or a finding that must not
// appear) and its file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "emulator/check/panel_check.h"
#include "emulator/commands/check_command.h"
#include "pe_builder.h"

namespace {

// Line 7 places the module, line 8 the case's XML gauge Cases!g.
const char kPanel[] =
    "[Window Titles]\n"
    "Window00=Main\n"
    "Window01=GPS\n"
    "[Window00]\n"
    "ident=MAIN_PANEL\n"
    "visible=1\n"
    "gauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 3\n"
    "gauge01=Cases!g, 0,0,10,10\n"
    "[Window01]\n"
    "ident=10002\n";

std::string Gauge(const std::string& update) {
    return "<Gauge Name=\"g\">\n<Update>\n" + update + "\n</Update>\n</Gauge>\n";
}

// One row of the table: the two files written for the case, the finding looked for, and how the
// command is run. Cases are aggregate-initialised by position, so the defaulted fields after
// `finding` need to be given only where they differ.
struct CheckCase {
    const char* name;
    std::string panel;
    std::string gauge;
    // Only the exact text "g.xml" selects the gauge file; any other value is taken as panel.cfg
    // when the expected prefix is built.
    const char* file;  // "panel.cfg" or "g.xml"
    // One-based line in that file at which the finding must be reported; it is used only when
    // `present` is true.
    int line;
    // Matched as a substring of the output after "file:line: ", so a short prefix such as "error:"
    // stands for any finding of that kind.
    const char* finding;                    // "error: ...", "warning: ..." or "note: ..." (a part of it)
    // When false, file and line are ignored: the finding may appear nowhere in the output, and the
    // exit code is not checked.
    bool present = true;                    // false: no such finding may appear
    // Only ModuleWhoseDllIsNowhere sets this to false, so that the DLL is absent from every folder
    // the command searches.
    bool dll = true;                        // the module's DLL lies beside the panel
    // Extra command-line arguments placed after the panel path; for example, {"--hidden-windows",
    // "run"} gives the arguments panel.cfg --hidden-windows run.
    std::vector<std::string> options = {};  // given after the panel.cfg
};

std::vector<CheckCase> Cases() {
    // kPanel as a string, captured by reference by the lambda below. Each call edits its own copy,
    // so no case sees another case's edit.
    const std::string panel = kPanel;
    auto replaced = [&panel](const std::string& from, const std::string& to) {
        std::string text = panel;
        // `from` must occur in the panel. Otherwise find returns npos, and replace at that
        // position throws std::out_of_range while the table is being built.
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    return {
        // The module's gauge line.
        {"ModuleInOtherCase",
         replaced("kvr_p3d_tessel_quorin_x64!tessel_quorin", "KVR_P3D_Tessel_Quorin_x64!Tessel_Quorin"),
         Gauge("1 (>L:window_id_00)"), "panel.cfg", 7, "error:", false},
        {"ModuleFileInOtherCase",
         replaced("kvr_p3d_tessel_quorin_x64!tessel_quorin", "KVR_P3D_Tessel_Quorin_X64!tessel_quorin"),
         Gauge("1 (>L:window_id_00)"), "panel.cfg", 7, "error:", false},
        {"ModuleWithoutGauge",
         replaced("kvr_p3d_tessel_quorin_x64!tessel_quorin", "kvr_p3d_tessel_quorin_x64"), Gauge(""),
         "panel.cfg", 7,
         "error: no gauge line places kvr_p3d_tessel_quorin_x64!tessel_quorin; this line comes nearest, \"kvr_p3d_tessel_quorin_x64\", but it has no \"!tessel_quorin\""},
        {"ModuleWithTheDllOnItsName",
         replaced("kvr_p3d_tessel_quorin_x64!tessel_quorin",
                  "kvr_p3d_tessel_quorin_x64.dll!tessel_quorin"),
         Gauge("1 (>L:window_id_00)"), "panel.cfg", 7,
         "error: no gauge line places kvr_p3d_tessel_quorin_x64!tessel_quorin; this line comes nearest, "
         "\"kvr_p3d_tessel_quorin_x64.dll!tessel_quorin\", but the module's name ends in the file's "
         "extension, which the simulator adds itself"},
        // The line module-not-placed names gets no second finding.
        {"ModuleWithTheDllOnItsNameNamedOnce",
         replaced("kvr_p3d_tessel_quorin_x64!tessel_quorin",
                  "kvr_p3d_tessel_quorin_x64.dll!tessel_quorin"),
         Gauge("1 (>L:window_id_00)"), "panel.cfg", 7, "warning: this line comes near the module's",
         false},
        {"ModuleGaugeUnderAnotherName",
         replaced("kvr_p3d_tessel_quorin_x64!tessel_quorin", "TesselQuorin!tessel_quorin"),
         Gauge("1 (>L:window_id_00)"), "panel.cfg", 7,
         "error: no gauge line places kvr_p3d_tessel_quorin_x64!tessel_quorin; this line comes nearest, "
         "\"TesselQuorin!tessel_quorin\", but the module's name is misspelt"},
        {"ModuleMisspeltTwiceIsNamed",
         replaced("kvr_p3d_tessel_quorin_x64!tessel_quorin", "kvr_p3d_tesel_quorn_x64!tesel_quorn"),
         Gauge(""), "panel.cfg", 7,
         "error: no gauge line places kvr_p3d_tessel_quorin_x64!tessel_quorin; this line comes nearest, "
         "\"kvr_p3d_tesel_quorn_x64!tesel_quorn\", but the module's name is misspelt"},
        {"ModuleMissing",
         replaced("gauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 3",
                  "gauge00=Other!clock, 0,0,10,10"),
         Gauge("1 (>L:window_id_00)"), "panel.cfg", 1,
         "error: no gauge line places kvr_p3d_tessel_quorin_x64!tessel_quorin: add gaugeNN="},
        {"ModuleOnlyPastAGap",
         "[Window Titles]\nWindow00=Main\nWindow03=GPS\n[Window00]\nident=MAIN_PANEL\nvisible=1\n"
         "gauge01=Cases!g, 0,0,10,10\n[Window03]\nident=10002\nvisible=1\n"
         "gauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 3\n",
         Gauge(""), "panel.cfg", 11,
         "warning: the module's gauge is shown at load only in windows past the gap of [Window Titles], which may not be created"},
        {"ParameterTextWithoutNumber", replaced(", 0,0,1,1, 3", ", 0,0,1,1, -4"), Gauge(""), "panel.cfg",
         7,
         "error: the parameter text \"-4\" gives no windows: the module takes its leading number (-4)"},
        {"ParameterTextLeadingNumberCounts", replaced(", 0,0,1,1, 3", ", 0,0,1,1,  12 windows"),
         Gauge("1 (>L:window_id_11)"), "g.xml", 3, "error:", false},
        {"EmptyParameterTextTakesTheDefault", replaced(", 0,0,1,1, 3", ", 0,0,1,1,"),
         Gauge("10002 (>L:window_id_19)"), "panel.cfg", 7,
         "note: the parameter text is empty: the module waits five updates, then takes TesselQuorinWindowCount (20 when it is 0): 20 windows, the default of 20"},
        {"EmptyParameterTextBeyondTheDefault", replaced(", 0,0,1,1, 3", ", 0,0,1,1,"),
         Gauge("1 (>L:window_id_19) 1 (>L:window_id_20)"), "g.xml", 3,
         "error: window_id_20 is beyond the 20 windows the module watches (up to window_id_19, the default of 20"},
        {"EmptyParameterTextTakesTheCountVariable", replaced(", 0,0,1,1, 3", ", 0,0,1,1,"),
         Gauge("40 (>L:TesselQuorinWindowCount, number)\n1 (>L:window_id_39)"), "g.xml", 4,
         "error:", false},
        {"NoParameterTextField", replaced(", 0,0,1,1, 3", ", 0,0,1,1"), Gauge(""), "panel.cfg", 7,
         "warning: this line has no sixth field, the parameter text: the simulator passes the gauge either an empty text (then the module waits five updates and takes TesselQuorinWindowCount, else 20: here 20 windows) or none (then no window is watched at all)"},
        {"CountVariableBesideANumber", kPanel, Gauge("8 (>L:TesselQuorinWindowCount)"), "g.xml", 3,
         "note: TesselQuorinWindowCount is written here: it sets the count only if it is set before the module's gauge is first updated; otherwise the parameter text's 3 holds"},
        // Names of the module's variables in scripts.
        {"IndexAtTheCount", kPanel, Gauge("10002 (>L:window_id_00)\n(L:tessel_quorin_03, number)"),
         "g.xml", 4,
         "error: tessel_quorin_03 is beyond the 3 windows the module watches (up to tessel_quorin_02, from the parameter text \"3\")"},
        {"IndexAtACountOfOne", replaced(", 0,0,1,1, 3", ", 0,0,1,1, 1"),
         Gauge("10002 (>L:window_id_00)\n(L:tessel_quorin_01, number)"), "g.xml", 4,
         "error: tessel_quorin_01 is beyond the 1 window the module watches (up to tessel_quorin_00, from the parameter text \"1\")"},
        {"EmptyParameterTextTakesACountOfOne", replaced(", 0,0,1,1, 3", ", 0,0,1,1,"),
         Gauge("1 (>L:TesselQuorinWindowCount, number)"), "panel.cfg", 7,
         "note: the parameter text is empty: the module waits five updates, then takes TesselQuorinWindowCount (20 when it is 0): 1 window, from TesselQuorinWindowCount = 1"},
        {"NameWithoutItsZero", kPanel, Gauge("10002 (>L:window_id_7, number)"), "g.xml", 3,
         "error: window_id_7 is never published by the module; its name for window 7 is window_id_07"},
        {"NameWithAnExtraZero", kPanel, Gauge("(L:tessel_quorin_010)"), "g.xml", 3,
         "error: tessel_quorin_010 is never published by the module; its name for window 10 is tessel_quorin_10"},
        {"NameBeyondTheLastWindow", kPanel, Gauge("(L:tessel_quorin_1000)"), "g.xml", 3,
         "error: tessel_quorin_1000 is never published by the module; it watches at most 1000 windows"},
        {"NameWithABlankBeforeTheUnit", kPanel, Gauge("(L:tessel_quorin_05 , bool)"), "g.xml", 3,
         "error: tessel_quorin_05 is beyond the 3 windows"},
        {"NamesCompareWithoutCase", kPanel, Gauge("10002 (>L:WINDOW_ID_01)\n(L:Tessel_Quorin_01)"),
         "g.xml", 4, "error:", false},
        {"OwnVariableOfTheSamePrefix", kPanel,
         Gauge("(L:window_id_selected) (L:tessel_quorin_enabled) (L:tessel_quorin_00_shown)"), "g.xml",
         3, "error:", false},
        {"StatusReadWithoutItsIdent", kPanel, Gauge("(L:tessel_quorin_02, bool)"), "g.xml", 3,
         "error: tessel_quorin_02 is read, but no gauge writes window_id_02, which reads 0: tessel_quorin_02 follows window 0 (MAIN_PANEL) [window-id-never-written]\n"},
        {"StatusReadWithGaugesUnread", kPanel + std::string("gauge00=Vendor!fms, 0,0\n"),
         Gauge("(L:tessel_quorin_02, bool)"), "g.xml", 3,
         "warning: tessel_quorin_02 is read, but no gauge writes window_id_02, which reads 0: tessel_quorin_02 "
         "follows window 0 (MAIN_PANEL) (unless a gauge that was not read writes it) [read-writer-not-read]"},
        {"UnreadGaugeThatMayWriteAWatchedWindow", kPanel + std::string("gauge00=Vendor!fms, 0,0\n"),
         Gauge("(L:tessel_quorin_02, bool)"), "panel.cfg", 11,
         "warning: gauge \"Vendor!fms\" is not found: it may be what writes window_id_02"},
        {"UnreadGaugeThatWritesNoWatchedWindow", kPanel + std::string("gauge00=Vendor!fms, 0,0\n"),
         Gauge("10002 (>L:window_id_00)\n(L:tessel_quorin_00, bool)"), "panel.cfg", 11, "warning: gauge",
         false},
        {"IdentNoWindowHas", kPanel, Gauge("10003 (>L:window_id_00)"), "g.xml", 3,
         "error: window_id_00 is set to 10003, which no window of the panel has as ident"},
        {"IdentOfTheSimulatorsOwnWindows", kPanel, Gauge("225 (>L:window_id_00)"), "g.xml", 3,
         "warning: window_id_00", false},
        {"IdentThatFoldsOntoAWindow", kPanel, Gauge("75538 (>L:window_id_00)"), "g.xml", 3,
         "note: window_id_00 is set to 75538 (the module reads it as 10002) [ident-not-whole]"},
        {"ComputedIdent", kPanel, Gauge("(L:Selected) 1 + (>L:window_id_00)"), "g.xml", 3,
         "note: window_id_00 is given a value the script computes"},
        {"CommentProseIsNoCode", kPanel,
         "<Gauge>\n<Comment>(L:window_id_7) (L:tessel_quorin_1000)</Comment>\n</Gauge>\n", "g.xml", 2,
         "error:", false},
        {"ScriptCommentIsNoCode", kPanel, Gauge("(* (L:tessel_quorin_1000) *) 10002 (>L:window_id_00)"),
         "g.xml", 3, "error:", false},
        // The panel's windows.
        {"TwoWindowsOneWatchedIdent",
         replaced("Window01=GPS\n", "Window01=GPS\nWindow02=GPS copy\n") + "[Window02]\nident=10002\n",
         Gauge("10002 (>L:window_id_00)"), "panel.cfg", 13,
         "warning: [Window02] has ident 10002, as [Window01] has (panel.cfg:11): which of them the simulator answers for is not documented; the tools take the ident as shown while either window is shown"},
        {"TwoWindowsOneUnwatchedIdent",
         replaced("Window01=GPS\n", "Window01=GPS\nWindow02=GPS copy\n") + "[Window02]\nident=10002\n",
         Gauge(""), "panel.cfg", 13,
         "note: [Window02] has ident 10002, as [Window01] has (panel.cfg:11); no gauge watches that ident"},
        {"UnwatchedWindowPastAGap", replaced("Window01=GPS\n", "Window01=GPS\nWindow05=Radios\n"),
         Gauge(""), "panel.cfg", 4,
         "note: window 5 (\"Radios\") may not be created: [Window Titles] stops at the gap after Window01, and the SDK says windows past a gap are not created"},
        {"WatchedWindowPastAGap",
         replaced("Window01=GPS\n", "Window01=GPS\nWindow05=Radios\n") + "[Window05]\nident=10005\n",
         Gauge("10005 (>L:window_id_00)"), "panel.cfg", 4,
         "warning: window 5 (\"Radios\"), ident 10005, may not be created: [Window Titles] stops at the gap after Window01, and the SDK says windows past a gap are not created; shipped panels rely on such windows, and the tools take it as created; a gauge watches it"},
        {"WindowWithoutTitle", kPanel + std::string("[Window07]\nident=10007\n"), Gauge(""), "panel.cfg",
         11, "note: [Window07] has no title in [Window Titles], so it is never created"},
        {"UnknownIdentName", replaced("ident=10002", "ident=MINIPANEL"), Gauge(""), "panel.cfg", 10,
         "warning: ident \"MINIPANEL\" is no name the simulator knows"},
        {"EmptyIdent", replaced("ident=10002", "ident= ;none yet"), Gauge(""), "panel.cfg", 10,
         "warning: ident", false},
        {"IdentBeyondSixteenBits", replaced("ident=10002", "ident=70000"), Gauge(""), "panel.cfg", 10,
         "warning: ident 70000 is outside 0 to 65535"},
        {"ModuleOnlyInAHiddenWindow", replaced("visible=1", "visible=0"), Gauge(""), "panel.cfg", 7,
         "warning: the module's gauge is only in 2D windows hidden when the panel loads (no visible=1): neither the 2D cockpit nor the virtual cockpit updates it until one of them is shown"},
        {"ModuleOnlyInAVirtualCockpit",
         replaced("gauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 3\n", "") +
             "[Vcockpit01]\ngauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 3\n",
         Gauge(""), "panel.cfg", 11,
         "warning: the module's gauge is only in virtual cockpits: the 2D cockpit leaves it without updates"},
        {"ModuleInAnotherShownWindowServesThe2DCockpit",
         replaced("gauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 3\n", "") +
             "visible=1\ngauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 3\n",
         Gauge(""), "panel.cfg", 11, "warning:", false},
        {"ModuleOnTheMainPanelAndInAVirtualCockpit",
         kPanel +
             std::string("[Vcockpit01]\ngauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 3\n"),
         Gauge("10002 (>L:window_id_00)"), "panel.cfg", 12, "warning:", false},
        {"ModuleWhoseDllIsNowhere", kPanel, Gauge(""), "panel.cfg", 7,
         "error: kvr_p3d_tessel_quorin_x64.dll is in none of the folders where the simulator looks for it: . (give the folder that holds it with --gauges, or its add-on.xml with --addon)",
         true, false},
        {"ModuleInTwoWindowsWithOneText",
         kPanel + std::string("gauge01=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 3\n"),
         Gauge(""), "panel.cfg", 11, "warning: the module's gauge is placed twice in [Window01]", false},
        {"ModuleWithTwoTexts",
         kPanel + std::string("gauge01=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 5\n"),
         Gauge(""), "panel.cfg", 11,
         "error: the module's gauge is placed again with the parameter text \"5\", not \"3\" as at panel.cfg:7"},
        {"ModuleWithTwoTextsOfOneCount",
         kPanel + std::string(
                      "gauge01=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 3 ;as the 2D panel\n"),
         Gauge(""), "panel.cfg", 11, "error: the module's gauge is placed again", false},
        {"ModuleWithAnEmptyTextBesideANumber",
         kPanel + std::string("gauge01=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1,\n"), Gauge(""),
         "panel.cfg", 11,
         "error: the module's gauge is placed again with the parameter text \"\", not \"3\" as at panel.cfg:7"},
        {"TextOfTheFirstPlacementShownAtLoad",
         "[Window Titles]\nWindow00=Main\nWindow01=GPS\n[Window01]\nident=10002\nvisible=0\n"
         "gauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 5\n"
         "[Window00]\nident=MAIN_PANEL\nvisible=1\n"
         "gauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 3\ngauge01=Cases!g, 0,0,10,10\n",
         Gauge("10002 (>L:window_id_04)"), "g.xml", 3,
         "error: window_id_04 is beyond the 3 windows the module watches (up to window_id_02, from the parameter text \"3\")"},
        {"ModuleTwiceInWindowZero",
         replaced("gauge01=Cases!g",
                  "gauge02=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 3\ngauge01=Cases!g"),
         Gauge(""), "panel.cfg", 8, "note: the module's gauge is placed twice in [Window00]"},
        // XML gauges.
        {"GaugesNotFoundInOneNote",
         replaced("Cases!g", "Cases!absent") +
             "gauge01=Other!a, 0,0\ngauge02=Other!b, 0,0\ngauge03=Cases!absent, 0,0\n",
         Gauge(""), "panel.cfg", 8,
         "note: 3 gauges are not read, so no script of theirs is checked or run: 3 not found (Cases!absent, Other!a, Other!b); give the simulator's Gauges folder with --gauges [gauges-not-read]\n"},
        {"GaugeNamedWithItsXmlFile", replaced("Cases!g,", "Cases!g.xml,"),
         Gauge("10002 (>L:window_id_00)"), "panel.cfg", 8, "note: 1 gauge is not read", false},
        {"GaugeWithASlashSubPath", replaced("Cases!g,", "./Cases!g,"), Gauge("10002 (>L:window_id_00)"),
         "panel.cfg", 8, "note: 1 gauge is not read", false},
        {"OneFieldGaugeLineWithAComment", replaced("Cases!g, 0,0,10,10", "Cases!g //logic only"),
         Gauge("10002 (>L:window_id_00)"), "panel.cfg", 8, "note: 1 gauge is not read", false},
        {"DuplicateGaugeKeyTheFirstCounts",
         replaced("gauge01=Cases!g, 0,0,10,10\n",
                  "gauge01=Cases!g, 0,0,10,10\ngauge01=Cases!absent, 0,0\n"),
         Gauge(""), "panel.cfg", 9,
         "warning: gauge01 is written a second time in [Window00] (first at line 8); the simulator reads only the first"},
        {"GaugeInAWindowNotCreatedWritesNothing",
         replaced("gauge01=Cases!g, 0,0,10,10\n", "") +
             "[Window05]\nident=10005\ngauge00=Cases!g, 0,0\n",
         Gauge("10002 (>L:window_id_00)\n(L:tessel_quorin_00)"), "g.xml", 3,
         "error: window_id_00 is written only where no run reaches: its gauge is only in [Window05], a window the simulator does not create"},
        // Scripts: which run, and when.
        {"IdentWordInAScript", kPanel, Gauge("GPS_PANEL (>L:window_id_00)"), "g.xml", 3,
         "error: GPS_PANEL is an ident name of panel.cfg, which scripts do not know: write 225 instead"},
        {"UnknownWordBesideTheModulesVariable", kPanel, Gauge("10002 (>L:window_id_00) (L:x) flip"),
         "g.xml", 3, "error: flip: unknown word, so this script cannot run"},
        {"IdentWordInAClickScript", kPanel,
         "<Gauge Name=\"g\">\n<Mouse><Click>\nGPS_PANEL (>L:window_id_00)\n</Click></Mouse>\n</Gauge>\n",
         "g.xml", 3,
         "error: GPS_PANEL is an ident name of panel.cfg, which scripts do not know: write 225 instead"},
        // An unknown word in a script that leaves the module alone is the lint's, not the module's.
        {"UnknownWordElsewhereIsNoModuleError", kPanel, Gauge("(L:x) flip (>L:y)"), "g.xml", 3,
         "error: flip: unknown word", false},
        // Texts are evaluated; an underflow goes on; an unsure word's effect is unknown.
        {"TitleComparedIsNoError", kPanel,
         Gauge("(A:TITLE, string) 'Cessna' scmp 0 == if{ 10002 (>L:window_id_00) }"), "g.xml", 3,
         "error:", false},
        {"UnderflowWarnsAtItsLine", kPanel, Gauge("10002 (>L:window_id_00)\n+ (L:tessel_quorin_00) p"),
         "g.xml", 4,
         "warning: +: takes 2 values more than the stack holds (on one path at least); what the "
         "simulator does then is not documented: runs take each missing value as 0 and go on, and the "
         "writes after it happen [stack-underflow]"},
        {"WritesAfterAnUnderflowRun", kPanel, Gauge("p\n10002 (>L:window_id_00)"), "g.xml", 4,
         "warning: window_id_00 is written only where no run reaches", false},
        {"UnsureWordDecidesAWrite", kPanel, Gauge("10002 10003 (L:x)\n? (>L:window_id_00)"), "g.xml", 4,
         "warning: window_id_00 is written by a script whose effect here is not known (line 4: ?: picks "
         "one of two values; which operand is the condition is not known"},
        {"JumpToAMissingLabelIsUnknownNotAnError", kPanel,
         Gauge("(L:x) if{ 10002 (>L:window_id_00) g1 } els{ 10003 (>L:window_id_00) g1 }"), "g.xml", 3,
         "warning: g1: jumps to label :1, which the script lacks; what the simulator does then is not "
         "documented, so what this script writes to the module's variables is unknown [unknown-effect]"},
        {"UnsureWordElsewhereSaysNothing", kPanel, Gauge("(L:x) 3 % (>L:y) 10002 (>L:window_id_00)"),
         "g.xml", 3, "warning:", false},
        {"WriteInAClickScript", kPanel,
         "<Gauge Name=\"g\">\n<Mouse><Click>\n10002 (>L:window_id_00)\n</Click></Mouse>\n</Gauge>\n",
         "g.xml", 3,
         "warning: window_id_00 is written only where no run reaches: a Click script runs only when the pilot acts"},
        {"WriteInAKeyScript", kPanel,
         "<Gauge Name=\"g\">\n<Keys><On Key=\"G\">\n10002 (>L:window_id_00)\n</On></Keys>\n</Gauge>\n",
         "g.xml", 3,
         "warning: window_id_00 is written only where no run reaches: a key script (<On>) runs only when the pilot acts"},
        {"WriteInAHiddenWindow", replaced("gauge01=Cases!g, 0,0,10,10\n", "") + "gauge00=Cases!g, 0,0\n",
         Gauge("10002 (>L:window_id_00)"), "g.xml", 3,
         "warning: window_id_00 is written only by a gauge that does not run at load: its gauge is only in [Window01], hidden when the panel loads"},
        {"WriteInAHiddenWindowByAnUpdateHiddenYes",
         replaced("gauge01=Cases!g, 0,0,10,10\n", "") + "gauge00=Cases!g, 0,0\n",
         "<Gauge Name=\"g\">\n<Update Hidden=\"Yes\">\n10002 (>L:window_id_00)\n</Update>\n</Gauge>\n",
         "g.xml", 3,
         "warning: window_id_00 is written by an <Update Hidden=\"Yes\"> in [Window01], hidden when the "
         "panel loads: it is taken as running while its window is hidden, as the FS2004 schema says; what "
         "later versions of the simulator do with the attribute is not documented [hidden-update]"},
        {"UpdateHiddenYesIsNotOnlyInAHiddenWindow",
         replaced("gauge01=Cases!g, 0,0,10,10\n", "") + "gauge00=Cases!g, 0,0\n",
         "<Gauge Name=\"g\">\n<Update Hidden=\"Yes\">\n10002 (>L:window_id_00)\n</Update>\n</Gauge>\n",
         "g.xml", 3, "warning: window_id_00 is written only by a gauge that does not run at load",
         false},
        // The other view of hidden windows: their gauges run as if shown.
        {"WriteInAHiddenWindowThatRuns",
         replaced("gauge01=Cases!g, 0,0,10,10\n", "") + "gauge00=Cases!g, 0,0\n",
         Gauge("10002 (>L:window_id_00)"),
         "g.xml",
         3,
         "warning:",
         false,
         true,
         {"--hidden-windows", "run"}},
        {"ModuleOnlyInAHiddenWindowThatRuns",
         replaced("visible=1", "visible=0"),
         Gauge(""),
         "panel.cfg",
         7,
         "warning:",
         false,
         true,
         {"--hidden-windows", "run"}},
        {"ModuleOnlyInAHiddenWindowStrictByName",
         replaced("visible=1", "visible=0"),
         Gauge(""),
         "panel.cfg",
         7,
         "warning: the module's gauge is only in 2D windows hidden when the panel loads",
         true,
         true,
         {"--hidden-windows", "strict"}},
        {"WriteInAValueScript", kPanel,
         "<Gauge Name=\"g\">\n<Element><Select><Value>\n10002 (>L:window_id_00) 1\n</Value></Select></Element>\n</Gauge>\n",
         "g.xml", 3, "warning:", false},
        {"SlowUpdateFlashesAtLoad", kPanel,
         "<Gauge Name=\"g\">\n<Update Frequency=\"6\">\n10002 (>L:window_id_00)\n</Update>\n</Gauge>\n",
         "g.xml", 3,
         "note: window_id_00 is first written at update 3 (an Update with a Frequency below 18), after the module publishes"},
        {"SlowAceXmlUpdateFlashesAtLoad", kPanel,
         "<SimBase.Document Type=\"AceXML\"><SimGauge.Gauge id=\"g\">\n<Update><Frequency>2</Frequency>\n<Script>10002 (>L:window_id_00)</Script></Update>\n</SimGauge.Gauge></SimBase.Document>\n",
         "g.xml", 3, "note: window_id_00 is first written at update 9"},
        {"FastAceXmlUpdate", kPanel,
         "<SimBase.Document Type=\"AceXML\"><SimGauge.Gauge id=\"g\">\n<Update><Frequency>50</Frequency>\n<Script>10002 (>L:window_id_00)</Script></Update>\n</SimGauge.Gauge></SimBase.Document>\n",
         "g.xml", 3, "note:", false},
        // What real files hold.
        {"Windows1252AndCrlf",
         "[Window Titles]\r\nWindow00=Main \xA9 Vendor\r\nWindow01=GPS\r\n[Window00]\r\nident=MAIN_PANEL //(DO NOT CHANGE)\r\nvisible=1 ;\r\n"
         "gauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 3\r\ngauge01=Cases!g, 0,0,10,10\r\n[Window01]\r\nident=10002\r\n",
         Gauge("10002 (>L:window_id_00)"), "panel.cfg", 1, "warning:", false},
        {"Windows1252NamesAreUtf8InTheOutput",
         replaced("gauge01=Cases!g", "gauge02=Caf\xE9!x, 0,0\ngauge01=Cases!g"), Gauge(""), "panel.cfg",
         8,
         "note: 1 gauge is not read, so no script of it is checked or run: 1 not found (Caf\xC3\xA9!x)"},
        // The module placed for no gauge; not said where a gauge names its
        // variables, even misspelt (that has its own finding) or in Lua.
        {"ModuleVariablesUnused", kPanel, Gauge("1 (>L:Other, bool)"), "panel.cfg", 7,
         "note: the module's gauge is placed, but no XML gauge writes a window_id_NN or reads a "
         "tessel_quorin_NN: it watches 3 windows for no gauge"},
        {"ModuleVariablesReadOnly", kPanel, Gauge("(L:tessel_quorin_00, bool) (>L:Lamp, bool)"),
         "panel.cfg", 7, "note: the module's gauge is placed, but no XML gauge", false},
        {"ModuleVariablesMisspelt", kPanel, Gauge("225 (>L:window_id_0)"), "panel.cfg", 7,
         "note: the module's gauge is placed, but no XML gauge", false},
        {"ModuleVariablesInLua", kPanel, Gauge("!lua varset(\"L:window_id_00\", 225)"), "panel.cfg", 7,
         "note: the module's gauge is placed, but no XML gauge", false},
        {"ModuleVariablesMaybeInAGaugeNotRead",
         replaced("gauge01=Cases!g", "gauge02=Vendor!fms, 0,0\ngauge01=Cases!g"), Gauge("1 (>L:Other)"),
         "panel.cfg", 7, "note: the module's gauge is placed, but no XML gauge", false},
        {"BrokenGaugeXml", kPanel, "<Gauge>\n<Update>\n1 (>L:window_id_00)\n", "g.xml", 2,
         "warning: <Update> is never closed (the file ends first)"},
    };
}

// Makes gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// Has no fixture state: each case sets up and removes its own folder inside the test body.
class CheckCaseTest : public ::testing::TestWithParam<CheckCase> {};

// Writes the case's files to a fresh temporary folder and runs the check command there with
// relative paths. It then compares the command's standard output with the expected "file:line:
// finding" text.
TEST_P(CheckCaseTest, GivesTheFindingAtItsLine) {
    const CheckCase& c = GetParam();
    // A folder of its own, so that ctest -j runs cases side by side; paths
    // are given relative to it, as a user types them.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tq-check-" + std::to_string(::getpid()) + "-" + c.name);
    // The subfolder is named after the folder part of Cases!g, and the gauge is then reported as
    // ./Cases/g.xml.
    std::filesystem::create_directories(folder / "Cases");
    // Binary mode writes the text byte for byte, so the CRLF endings and raw non-ASCII bytes of
    // the encoding cases reach the file unchanged on every platform.
    std::ofstream(folder / "panel.cfg", std::ios::binary) << c.panel;
    // The gauge text is written as given, so BrokenGaugeXml can end mid-element and the AceXML
    // cases can use their own document format in the same g.xml.
    std::ofstream(folder / "Cases" / "g.xml", std::ios::binary) << c.gauge;
    // The module's DLL beside the panel, where the simulator finds it.
    if (c.dll) WriteImageFile((folder / "kvr_p3d_tessel_quorin_x64.dll").string(), GaugeDll().Bytes());
    // The working directory is process-wide. It is saved here and restored right after the run,
    // before the folder is removed, because Windows cannot remove a folder in use as the working
    // directory.
    const std::filesystem::path previous = std::filesystem::current_path();
    // Relative paths, including the "." searched for the DLL and named in the
    // ModuleWhoseDllIsNowhere finding, resolve against the case's folder.
    std::filesystem::current_path(folder);
    // Findings are collected here as one text and searched after the run.
    std::ostringstream out;
    // Kept apart from `out`; every case requires it to stay empty.
    std::ostringstream err;
    std::vector<std::string> arguments = {"panel.cfg"};
    // The case's options follow the panel path. They default to empty, so most cases run with the
    // panel alone.
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const int exitCode = RunCheckCommand(arguments, InspectDllHeaders, out, err);
    std::filesystem::current_path(previous);
    // The folder is removed before any expectation, so it is gone whatever the outcome.
    std::filesystem::remove_all(folder);

    // Gauge findings carry the path as found from the case's folder, "./Cases/g.xml". Panel
    // findings carry the name as given on the command line.
    const std::string file = std::string(c.file) == "g.xml" ? "./Cases/g.xml" : "panel.cfg";
    // For IndexAtTheCount this gives "./Cases/g.xml:4: error: tessel_quorin_03 is beyond the 3
    // windows ...", the second line of its update script.
    const std::string expected = file + ":" + std::to_string(c.line) + ": " + c.finding;
    // Copied once, because both branches search it and print it on failure.
    const std::string output = out.str();
    // The exact file, line and text must occur together; the same finding at another line does not
    // satisfy the case.
    if (c.present) {
        // On failure, the expected text and the whole output are printed, to show what was
        // reported instead.
        EXPECT_NE(output.find(expected), std::string::npos) << "expected: " << expected << "\noutput:\n"
                                                            << output;
        // A starts-with test: only a finding beginning with "error:" expects exit code 1. A
        // warning or note case expects 0, so its files must draw no error elsewhere either.
        const bool isError = std::string(c.finding).rfind("error:", 0) == 0;
        EXPECT_EQ(exitCode, isError ? 1 : 0) << output;
    } else {
        // Looks for ": " followed by the finding at any file and line. An absent "error:"
        // therefore forbids every error in the output, not just one at the given line.
        EXPECT_EQ(output.find(std::string(": ") + c.finding), std::string::npos) << output;
    }
    // Both kinds of case require the command to write nothing to its error stream.
    EXPECT_EQ(err.str(), "");
}

// Each case becomes its own test named after `name`. gtest requires these names to be unique and
// made only of letters, digits and underscores, so a new case needs a fresh name of that form. The
// name also goes into the temporary folder's name, which keeps cases apart when they run side by
// side.
INSTANTIATE_TEST_SUITE_P(Table, CheckCaseTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CheckCase>& caseInfo) {
                             // The name alone identifies the case in the full test name, for
                             // example
                             // Table/CheckCaseTest.GivesTheFindingAtItsLine/IndexAtTheCount.
                             return std::string(caseInfo.param.name);
                         });

// check run on kPanel with the gauge Cases!g made of `update`.
CheckReport CheckGaugeOnPanel(const std::string& update, const std::string& tag) {
    // Uses the same folder scheme as the table test, with `tag` in place of a case name. The two
    // CheckTable tests use different tags, so their folders never meet.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tq-check-" + std::to_string(::getpid()) + "-" + tag);
    // The subfolder matches Cases!g in kPanel, as in the table test.
    std::filesystem::create_directories(folder / "Cases");
    // kPanel unchanged: windows MAIN_PANEL and 10002, and the module's parameter text 3, so window
    // ids 00 to 02 are watched.
    std::ofstream(folder / "panel.cfg", std::ios::binary) << kPanel;
    // Binary mode keeps the script's bytes exactly as given.
    std::ofstream(folder / "Cases" / "g.xml", std::ios::binary) << Gauge(update);
    CheckRequest request;
    // The path is absolute, built from temp_directory_path, so unlike the table test this one
    // leaves the working directory alone.
    request.panelPath = (folder / "panel.cfg").string();
    CheckReport report;
    std::string fatal;
    // Calls the check library directly rather than the command. The callback returns an empty
    // string and leaves its second argument untouched. The report's rows and findings are then
    // inspected as data rather than as printed text.
    const bool checked = CheckPanel(
        request, [](const std::string&, std::string&) { return std::string(); }, report, fatal);
    // The folder is removed before the expectation, as in the table test.
    std::filesystem::remove_all(folder);
    // A false return is reported as a failure together with `fatal`. The report is returned either
    // way, so the caller's own expectations run too.
    EXPECT_TRUE(checked) << fatal;
    return report;
}

// The table lists every value a window's id is given by the scripts (each
// script's last write), each once, though one is part of another (1 and
// 100 inside 10002).
TEST(CheckTable, ListsEachValueWrittenOnceWhenOneHoldsAnother) {
    // The text closes the first <Update> and opens three more. This gives four scripts that write
    // window_id_00 the values 10002, 1, 100 and 1, in that order.
    const CheckReport report = CheckGaugeOnPanel(
        "10002 (>L:window_id_00)\n</Update>\n<Update>\n1 (>L:window_id_00)\n</Update>\n"
        "<Update>\n100 (>L:window_id_00)\n</Update>\n<Update>\n1 (>L:window_id_00)",
        "values");
    // One row, since window_id_00 is the only window id the scripts write.
    ASSERT_EQ(report.rows.size(), 1u);
    // The values keep the order in which the scripts give them, joined by ", ", and the second 1
    // is dropped.
    EXPECT_EQ(report.rows[0].identWritten, "10002, 1, 100");
}

// Within one script the last write of a name is in force, whatever the
// case of the name: the earlier write is neither listed nor judged. A
// write of the same name by another script is.
TEST(CheckTable, AWriteALaterOneOfItsScriptReplacesIsLeftOut) {
    // Two scripts. The first writes window_id_00 10009, then 10002 under a differently cased name.
    // The second writes window_id_01 10003, window_id_02 225, then window_id_01 10002.
    const CheckReport report = CheckGaugeOnPanel(
        "10009 (>L:window_id_00) 10002 (>L:Window_ID_00)\n</Update>\n<Update>\n"
        "10003 (>L:window_id_01) 225 (>L:window_id_02) 10002 (>L:window_id_01)",
        "superseded");
    // Three rows, one for each window id written: 00, 01 and 02. The row of window_id_02, holding
    // 225, is not checked here.
    ASSERT_EQ(report.rows.size(), 3u);
    // Only 10002 remains for window_id_00: the 10009 written before it in the same script is
    // replaced, although the two names differ in case.
    EXPECT_EQ(report.rows[0].identWritten, "10002");
    // Likewise, within the second script the later 10002 replaces 10003 for window_id_01.
    EXPECT_EQ(report.rows[1].identWritten, "10002");
    // Neither replaced value may appear in any finding. Both are idents that no window of kPanel
    // has, so if they were judged they would draw the error that IdentNoWindowHas expects.
    for (const Finding& finding : report.findings) {
        // 10009 is replaced within the first script.
        EXPECT_EQ(finding.message.find("10009"), std::string::npos) << finding.message;
        // 10003 is replaced within the second script.
        EXPECT_EQ(finding.message.find("10003"), std::string::npos) << finding.message;
    }
}

}  // namespace
