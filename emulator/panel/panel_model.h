// One model of a panel as the simulator loads it, behind `check`, `try` and
// a scenario's `panel` line alike: which gauge lines place the module and
// which one's parameter text it gets, the window count that settles and at
// which update, which gauge writes which window_id_NN and how, and which
// scripts run in a run, when, and why the others do not. Portable.
//
// The rules, written once here:
// - The module is placed by a line `MODULE!GAUGE` whose MODULE is
//   kvr_p3d_tessel_quorin_x64 and whose GAUGE is tessel_quorin, both in any
//   case (Windows finds the file whatever its case; the simulator matches
//   the gauge's name alike). A sub-path (`TQ\kvr_p3d_tessel_quorin_x64`)
//   places it where the DLL lies in that sub-folder of the panel's folder or
//   a gauge folder, as for any gauge. Other spellings (`_x86`, a sub-path
//   without the DLL, a missing `!tessel_quorin`) name another file or gauge:
//   they place nothing, and the tools judge them as near misses of the
//   module's line, not as gauges (module_line.h recognises both).
// - Only windows the simulator creates hold gauges that run: every
//   [VcockpitNN], and every [WindowNN] that [Window Titles] names. The SDK
//   says windows past a gap in the titles' numbering are not created, but
//   shipped panels rely on them: they are taken as created, and the tools
//   say that they may not be.
// - Placed more than once, the module gets the parameter text of the first
//   placement in file order whose gauge is updated when the panel loads (a
//   virtual cockpit, or a 2D window shown at load), else of the first one;
//   placements whose texts settle different counts are an error, as which
//   instance the simulator updates first is not known.
// - With an empty text, the value of TesselQuorinWindowCount in force when
//   the module reads it (its sixth update) is the last one written before:
//   in a cycle the Update scripts run before the module's gauge, in panel
//   order, and the element scripts after it.
// - The sixth field left out: the simulator passes an empty text or none.
//   A run takes the empty text (20 windows, or TesselQuorinWindowCount,
//   after five updates); with none no window would be watched. Both are
//   said.
// - Update scripts run at every gauge update cycle at their Frequency (at
//   most once a cycle); element scripts (Visible/Visibility, Value/
//   Expression, Select/Value) every cycle; click and key scripts never.
//   Gauges in a 2D window run only while it is shown under the strict view
//   of hidden windows (the default), always under the other; but an
//   <Update Hidden="Yes"> (the FS2004 schema) runs while its window is
//   hidden under both, an assumption both tools state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "emulator/panel/gauge_locator.h"
#include "emulator/panel/gauge_scripts.h"
#include "emulator/text/module_variable_names.h"
#include "emulator/panel/panel_config.h"
#include "emulator/panel/variable_uses.h"
#include "emulator/panel/xml_document.h"
#include "emulator/script/script_analysis.h"
#include "emulator/script/script_program.h"

constexpr char kModuleFileName[] = "kvr_p3d_tessel_quorin_x64";
constexpr char kModuleGaugeName[] = "tessel_quorin";
constexpr char kModuleGaugeLine[] = "kvr_p3d_tessel_quorin_x64!tessel_quorin";

// Gauge update cycles a second.
constexpr double kGaugeUpdateRate = 18.0;

// Whether the gauges of a 2D window hidden at load run before it is shown.
enum class HiddenWindowView {
    Strict,  // they run nothing until shown (the default)
    Run,     // they run as if shown
};

// The sentence both tools print about the view in force.
std::string HiddenWindowViewText(HiddenWindowView view);

// When the gauges of a window run.
enum class GaugeRunning {
    Always,      // a virtual cockpit, or any created window under the Run view
    WhileShown,  // a 2D window, under the strict view
    Never,       // a window the simulator does not create
};

// One gauge line of the panel, in file order.
struct ModelGaugeLine {
    std::size_t window = 0;  // index in config.windows
    std::size_t line = 0;    // index in that window's gauges
    bool created = false;    // its window is created
    GaugeRunning running = GaugeRunning::Never;
    bool shownAtLoad = false;  // a virtual cockpit, or visible=1
    bool isModule = false;     // it places the module
    GaugeFileLookup lookup;    // not looked up for the module's lines
    int file = -1;             // index in files when an XML gauge was read
};

// One script of an XML gauge file, as a run treats it.
// A finding of the script's analysis about the stack, told in words
// (the compiled script itself is not kept).
struct ModelStackFinding {
    StackFindingKind kind = StackFindingKind::Underflow;
    int line = 0;
    std::string text;  // "TOKEN: takes 1 value more than the stack holds ..."
};

struct ModelScript {
    bool compiles = false;
    ScriptRefusal refusal;       // when it does not compile
    bool kindRuns = false;       // Update (Frequency above 0), Visible, Value
    bool touchesModule = false;  // writes window_id_NN or the count, reads tessel_quorin_NN
    // For a script that compiles: what it does to the stack path by path,
    // and what rests on an unknown effect.
    bool analysed = false;
    std::vector<ModelStackFinding> stackFindings;  // in token order
    // Its L: writes in order, each with "LINE: why" when its value or its
    // happening rests on an unknown effect, else ""; empty when every
    // write is certain.
    std::vector<std::string> localWriteDoubts;
};

struct ModelGaugeFile {
    std::string path;
    // The file's decoded text and its parse, kept so that the lint reads
    // neither the file nor its XML a second time.
    std::string content;
    XmlDocument document;
    XmlGauge gauge;
    std::vector<std::size_t> lines;    // the gauge lines that place it (model.lines)
    std::vector<ModelScript> scripts;  // parallel to gauge.scripts
    std::vector<VariableUse> uses;
    std::vector<VariableUse> otherKindUses;  // A:, K:... variables
    bool runs = false;                       // placed in at least one created window
};

// How the window count settles.
struct ModelCount {
    bool placed = false;   // a line places the module in a created window
    bool settles = false;  // a count settles
    int count = 0;
    int settledAtUpdate = 0;   // the gauge update that settles it (1 = the first)
    bool textLeftOut = false;  // the line has no sixth field (a run takes an empty text)
    std::string source;        // in words: `from the parameter text "3"`
    // Updates after which every window is published and its variables
    // registered: the update after the settling, then one window an update.
    int updatesUntilRegistered = 0;
    // With an empty text: the write of TesselQuorinWindowCount in force
    // when the module reads it, and the others that may be.
    const VariableUse* countWrite = nullptr;
    std::vector<const VariableUse*> otherCountWrites;
};

// A write to window_id_NN, with what a run makes of it.
struct WindowIdWrite {
    const VariableUse* use = nullptr;
    std::size_t file = 0;
    ModuleVariableName name;
    bool runs = false;        // a run executes it (its script compiles, its kind runs, a window runs it)
    bool runsAtLoad = false;  // ... from the first update on
    std::string whyNot;       // when it does not run, or not from the start
    bool neverRuns = false;   // no pilot's action or window shown makes it run
    bool onlyInVirtualCockpits = false;  // runs at load only in virtual cockpits
    bool superseded = false;             // the same script writes the same name again after it
    // Its value, or whether it happens, rests on an effect that is not
    // known (an unsure word, a text taken as a number, an underflow):
    // "LINE: why". What the module reads is then unknown; runs take the
    // assumed effect.
    std::string doubt;
    // It runs at load only because its <Update Hidden="Yes"> runs while its
    // window (hidden at load) is hidden.
    bool hiddenUpdate = false;
    std::string hiddenIn;  // that window's section, "[Window01]"
};

struct PanelModel {
    std::string path;
    std::string folder;
    std::vector<std::string> gaugeFolders;
    bool gaugeFoldersGiven = false;
    HiddenWindowView view = HiddenWindowView::Strict;
    PanelConfig config;
    std::vector<ModelGaugeLine> lines;
    std::vector<ModelGaugeFile> files;
    std::vector<ReadProblem> fileErrors;  // gauge files found but unreadable (line 0)
    std::vector<std::size_t> placements;  // lines placing the module in created windows
    std::vector<std::size_t> placementsNotCreated;
    int chosenPlacement = -1;  // index in lines: whose parameter text the module gets
    ModelCount count;
    std::vector<WindowIdWrite> windowIdWrites;  // every write to a window_id name, file order
    // Built once with the model, so that the questions below scan nothing:
    // large panels ask them for every read and write.
    std::vector<std::size_t> unreadableLines;               // see UnreadableLines()
    std::map<int, std::vector<std::size_t>> writesByIndex;  // published NN -> windowIdWrites
    std::map<std::int64_t, std::size_t> windowByIdent;      // the first created 2D window of each
    std::set<int> statusReads;                              // published NN read as tessel_quorin_NN

    const PanelWindow& WindowOf(const ModelGaugeLine& line) const { return config.windows[line.window]; }
    const PanelGaugeLine& GaugeOf(const ModelGaugeLine& line) const {
        return config.windows[line.window].gauges[line.line];
    }
    // The parameter text the module gets; null when it gets none.
    const PanelGaugeLine* ChosenLine() const;
    // Whether a window is created (virtual cockpits always, a 2D window
    // when [Window Titles] names it).
    bool Created(const PanelWindow& window) const;
    // A 2D window past the first gap of [Window Titles]: taken as created,
    // but the SDK says it is not.
    bool PastTitlesGap(const PanelWindow& window) const;
    // Lines in created windows whose gauge a run cannot read: not found, in
    // a cabinet, a C gauge.
    const std::vector<std::size_t>& UnreadableLines() const { return unreadableLines; }
    // Writes of published window_id_NN at `index`, in file order.
    std::vector<const WindowIdWrite*> WritesOf(int index) const;
    // Whether a script writes the published window_id_NN at `index`.
    bool Written(int index) const { return writesByIndex.count(index) > 0; }
    // The first created 2D window whose ident is `ident`; null when none.
    const PanelWindow* WindowWithIdent(std::int64_t ident) const;
    // Whether any script reads tessel_quorin_NN at `index`.
    bool StatusRead(int index) const;
};

// The gauges of UnreadableLines() in one sentence: how many (each name
// once), by kind, the first few names, and the hint to give --gauges when
// none was given.
std::string UnreadGaugesSummary(const PanelModel& model);

// Sentences both tools print alike.
// "window_id_7 is never published by the module; its name for window 7 is window_id_07"
std::string NeverPublishedText(const std::string& written, const ModuleVariableName& name);
// "window_id_20 is beyond the 20 windows the module watches (up to window_id_19, SOURCE)"
std::string BeyondCountText(const std::string& written, const ModuleVariableName& name,
                            const ModelCount& count);
// What the simulator may do with a gauge line without a sixth field.
std::string TextLeftOutText(const ModelCount& count);
// "GPS_PANEL is a panel.cfg name, which scripts do not know: write 225 instead"
std::string IdentWordText(const VariableUse& use);
// Which views update the module's gauge at load: a placement in a 2D window
// shown at load serves the 2D cockpit, whatever its ident or number; one in
// a virtual cockpit serves the virtual cockpit.
struct ModulePlacementViews {
    bool twoD = false;            // a 2D window shown at load holds it
    bool twoDPastGap = false;     // ... but only past a titles gap
    bool virtualCockpit = false;  // a virtual cockpit holds it
    bool hiddenTwoD = false;      // a 2D window hidden at load holds it
};
ModulePlacementViews PlacementViews(const PanelModel& model);
// Whether some view updates the module's gauge at load: else no count
// settles until the pilot shows a window that holds it.
bool ModuleUpdatedAtLoad(const PanelModel& model);
// What an unset window_id_NN makes the module do.
std::string UnsetWindowText(int index);

// "window_id_00 is written by a script whose effect here is not known
// (LINE: WHY): ..." for a write with a doubt.
std::string DoubtfulWriteText(const WindowIdWrite& write);
// "TOKEN: takes 1 value more than the stack holds ...; what the simulator
// does then is not documented: ..." for an underflow the analysis found.
std::string StackUnderflowText(const ModelStackFinding& finding);

// "window_id_00 is written by an <Update Hidden="Yes"> in [Window01], ..."
// for a write that runs at load only through that attribute.
std::string HiddenUpdateText(const WindowIdWrite& write);

// Why a script does not run in a run (empty when it does).
std::string WhyScriptDoesNotRun(const ModelScript& script, const GaugeScript& text);

// Reads the panel.cfg at `path`, the XML gauges its lines name (in its
// folder, then in `gaugeFolders`), and builds the model. False with `error`
// when the panel.cfg cannot be read.
bool BuildPanelModel(const std::string& path, const std::vector<std::string>& gaugeFolders,
                     HiddenWindowView view, PanelModel& model, std::string& error);

// Whether a script of Frequency `frequency` (`hasFrequency` false: none)
// runs at cycle `update` (1 for the first) of `rate` cycles a second: at the
// cycles where frequency * n / rate passes a whole number, every cycle at or
// above the rate, never at 0 or below.
bool UpdateScriptDue(bool hasFrequency, double frequency, std::int64_t update, double rate);

// The first cycle at which such a script runs; 0 when never.
std::int64_t FirstUpdateDue(bool hasFrequency, double frequency, double rate);
