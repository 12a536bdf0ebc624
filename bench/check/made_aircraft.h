// Aircraft made in code for measuring `check` and `try`: the inputs that
// once took time quadratic in their size, and a whole made aircraft of
// gauges in the style of real ones, each written into a folder of its own.
#pragma once

#include <cstddef>
#include <string>

// What was written: the panel.cfg to check, and the bytes of every file.
struct MadeAircraft {
    std::string panelPath;
    std::size_t bytes = 0;
};

// One gauge of 50,000 Update scripts of 10 reads each (about 3.4 MB).
MadeAircraft WriteManyUpdateScripts(const std::string& folder);

// 10,000 gauge lines of gauges that are not found, and a gauge that reads
// tessel_quorin_NN 50,000 times, none of them written.
MadeAircraft WriteManyStatusReads(const std::string& folder);

// 10,000 window sections, and a gauge that writes 50,000 different idents
// into window_id_00.
MadeAircraft WriteManyIdentWrites(const std::string& folder);

// One gauge that names 20,000 L: variables, each once (about 216 KB).
MadeAircraft WriteManyLocalNames(const std::string& folder);

// An aircraft of `gauges` XML gauges of about 20 KB each (1,000 make about
// 20 MB), placed in 2D windows and virtual cockpits beside the module, with
// macros, images, Update, Visible, Value and Click scripts, L: variables
// read and written, and the module's variables.
MadeAircraft WriteMadeAircraft(const std::string& folder, int gauges);

// An aircraft of `gauges` XML gauges, `mib` MiB in all, placed in one 2D
// window without the module: scripts that read and write L: names shared
// across the gauges (near misses among them: "Switch 7" and "Switch_7"),
// aircraft variables, events, registers, if{ } blocks, macros, texts and
// images; what the lint's look-ups across the aircraft meet.
MadeAircraft WriteLintAircraft(const std::string& folder, int gauges, double mib);

// A panel.cfg in `folder` that places each XML gauge of the corpus aircraft
// in `aircraftFolder` (gauge lines `NAME!GAUGE`, NAME the folder's name),
// to be checked with its parent given as a gauges folder. Empty panelPath
// when the folder holds no XML gauge.
MadeAircraft WriteCorpusPanel(const std::string& folder, const std::string& aircraftFolder);
