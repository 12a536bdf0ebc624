// The aircraft of made_aircraft.h, written as files.
#include "bench/check/made_aircraft.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Creates any missing parent folders, then writes in binary mode so the "\r\n" line ends of the
// panels reach the disk unchanged. On failure it exits with status 2. It returns the string's
// length, which every writer adds to its byte total.
std::size_t WriteFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // The check comes after the write, so one test catches both a file that would not open and a
    // write that failed.
    if (!out) {
        std::fprintf(stderr, "%s: cannot be written\n", path.string().c_str());
        std::exit(2);
    }
    return content.size();
}

// At least two digits: 7 as "07".
std::string TwoDigits(int n) { return (n >= 0 && n < 10 ? "0" : "") + std::to_string(n); }

// A panel whose main window places the module with `count` windows and
// then `lines`.
std::string Panel(const std::string& count, const std::string& lines) {
    // Window00 is the visible main window, with the module as gauge00 and `count` as that line's
    // last field. `lines` is appended right after it, so callers pass further gauge lines of
    // Window00 or text that starts a new section with "\r\n".
    return "[Window Titles]\r\nWindow00=Main\r\n\r\n[Window00]\r\nsize_mm=1024,768\r\nvisible=1\r\n"
           "ident=MAIN_PANEL\r\ngauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, " +
           count + "\r\n" + lines;
}

}  // namespace

namespace {

// A gauge of `units` elements `<TAG>...</TAG>` (a Visible inside an
// Element for "Visible"), each of 10 references made by `reference(i, r)`.
template <typename Reference>
std::string GaugeOfUnits(int units, const std::string& tag, Reference reference) {
    // A Visible script is only valid inside an Element, so for that tag each unit is wrapped in
    // both.
    const bool visible = tag == "Visible";
    std::string gauge = "<Gauge Name=\"made\" Version=\"1.0\">\n";
    for (int i = 0; i < units; ++i) {
        gauge += visible ? "<Element><Visible>" : "<" + tag + ">";
        // Ten calls per unit: with 50,000 units, `reference` is called 500,000 times.
        for (int r = 0; r < 10; ++r) gauge += reference(i, r);
        gauge += visible ? "</Visible></Element>\n" : "</" + tag + ">\n";
    }
    return gauge + "</Gauge>\n";
}

// The panel placing the module with `count` windows and `FOLDER!gauge`,
// then `lines`; the gauge written as FOLDER/gauge.xml.
MadeAircraft WriteOneGaugePanel(const std::string& folder, const std::string& count,
                                const std::string& gaugeFolder, const std::string& gauge,
                                const std::string& lines) {
    MadeAircraft made;
    made.panelPath = folder + "/panel.cfg";
    // The gauge line names the module part `gaugeFolder`, and the gauge is written as
    // FOLDER/gaugeFolder/gauge.xml; the byte total covers both files.
    made.bytes += WriteFile(made.panelPath,
                            Panel(count, "gauge01=" + gaugeFolder + "!gauge, 0,0\r\n" + lines));
    made.bytes += WriteFile(folder + "/" + gaugeFolder + "/gauge.xml", gauge);
    return made;
}

}  // namespace

MadeAircraft WriteManyUpdateScripts(const std::string& folder) {
    // Only r is used, so the same ten names, v0 to v9, repeat in every one of the 50,000 scripts.
    const std::string gauge = GaugeOfUnits(50000, "Update",
                                           [](int, int r) { return "(L:v" + std::to_string(r) + ") "; });
    return WriteOneGaugePanel(folder, "1", "Many", gauge, "");
}

MadeAircraft WriteManyStatusReads(const std::string& folder) {
    std::string lines;
    // The lines run from gauge02 to gauge10001, after the module's gauge00 and the written gauge's
    // gauge01. No missingN gauge is ever written.
    for (int i = 0; i < 10000; ++i)
        lines += "gauge" + std::to_string(i + 2) + "=Vendor!missing" + std::to_string(i) + ", 0,0\r\n";
    const std::string gauge = GaugeOfUnits(5000, "Visible", [](int i, int r) {
        // (i + r) % 20 stays within 0 to 19, the 20 windows given to the module. For example, i =
        // 15 and r = 7 give 22 % 20 = 2, so the name is tessel_quorin_02.
        return "(L:tessel_quorin_" + TwoDigits((i + r) % 20) + ", bool) ";
    });
    return WriteOneGaugePanel(folder, "20", "Reads", gauge, lines);
}

MadeAircraft WriteManyIdentWrites(const std::string& folder) {
    std::string lines;
    // Sections Window01 to Window10000, with idents 20001 to 30000. Each section opens with
    // "\r\n", so the first one is set apart from Window00's last gauge line.
    for (int w = 1; w <= 10000; ++w)
        lines += "\r\n[Window" + TwoDigits(w) + "]\r\nident=" + std::to_string(20000 + w) + "\r\n";
    const std::string gauge = GaugeOfUnits(5000, "Update", [](int i, int r) {
        // 100000 + i * 10 + r is different for each (i, r), so the 50,000 writes carry the values
        // 100000 to 149999, each once.
        return std::to_string(100000 + i * 10 + r) + " (>L:window_id_00, number) ";
    });
    return WriteOneGaugePanel(folder, "1", "Writes", gauge, lines);
}

MadeAircraft WriteManyLocalNames(const std::string& folder) {
    const std::string gauge = GaugeOfUnits(2000, "Update", [](int i, int r) {
        // i * 10 + r runs from 0 to 19,999 without repeats, so each name from n0 to n19999 occurs
        // once.
        return "(L:n" + std::to_string(i * 10 + r) + ") ";
    });
    return WriteOneGaugePanel(folder, "1", "Names", gauge, "");
}

namespace {

// One system of a made gauge: a lamp that follows a watched window, a
// switch, a needle and a knob, each reading and writing its own L:
// variables, about 1 KB.
std::string MadeSystem(int gauge, int system) {
    // The lamp watches window (gauge + system) % 40. For example, gauge 7 and system 35 give 42 %
    // 40 = 2, so it reads tessel_quorin_02.
    const std::string id = std::to_string(gauge) + "_" + std::to_string(system);
    const std::string window = TwoDigits((gauge + system) % 40);
    return "  <Element id=\"lamp " + id +
           "\">\n"
           "    <Position X=\"10\" Y=\"20\"/>\n"
           "    <Visible>(L:Bus_" +
           id + "_Volts, volts) 24 &gt; (L:tessel_quorin_" + window +
           ", bool) and</Visible>\n"
           "    <Image Name=\"lamp_on.bmp\" ImageSizes=\"20,20\"/>\n"
           "  </Element>\n"
           "  <Element>\n"
           "    <Select>\n"
           "      <Value>(L:Switch_" +
           id +
           ", enum) 2 min 0 max</Value>\n"
           "      <Case Value=\"0\"><Image Name=\"switch_dn.bmp\"/></Case>\n"
           "      <Case Value=\"1\"><Image Name=\"switch_up.bmp\"/></Case>\n"
           "    </Select>\n"
           "  </Element>\n"
           "  <Element>\n"
           "    <Image Name=\"needle.bmp\" PointsTo=\"East\"><Axis X=\"5\" Y=\"5\"/></Image>\n"
           "    <Rotate><Value Minimum=\"0\" Maximum=\"100\">(A:GENERAL ENG RPM:1, percent) "
           "(L:Needle_" +
           id +
           "_Gain, number) *</Value></Rotate>\n"
           "  </Element>\n"
           "  <Element>\n"
           "    <Text X=\"60\" Y=\"12\" Font=\"Arial\" Color=\"#F0F0F0\">\n"
           "      <String>%((L:Counter_" +
           id +
           ", number))%!03d!</String>\n"
           "    </Text>\n"
           "  </Element>\n"
           "  <Mouse>\n"
           "    <Area Left=\"0\" Top=\"0\" Width=\"20\" Height=\"20\">\n"
           "      <Cursor Type=\"Hand\"/>\n"
           "      <Click>(L:Switch_" +
           id + ", enum) ! (&gt;L:Switch_" + id +
           ", enum) @Click</Click>\n"
           "    </Area>\n"
           "  </Mouse>\n";
}

std::string MadeGauge(int gauge) {
    // Gauge g writes ident 10000 + g % 40 into window_id_NN, with NN = g % 40. That matches the
    // ident WriteMadeAircraft gives Window NN; gauge 83, for example, writes 10003 into
    // window_id_03.
    const std::string window = TwoDigits(gauge % 40);
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Gauge Name=\"made" +
                       std::to_string(gauge) +
                       "\" Version=\"1.0\">\n"
                       "  <Macro Name=\"Ident\">" +
                       std::to_string(10000 + gauge % 40) +
                       "</Macro>\n"
                       "  <Macro Name=\"Click\">(L:Clicks, number) ++ (&gt;L:Clicks, number)</Macro>\n"
                       "  <Image Name=\"back.bmp\" ImageSizes=\"200,100\"/>\n"
                       "  <Update Frequency=\"18\">\n"
                       "    @Ident (&gt;L:window_id_" +
                       window +
                       ", number)\n"
                       "    (L:Gauge" +
                       std::to_string(gauge) + " Ticks, number) 1 + (&gt;L:Gauge" +
                       std::to_string(gauge) +
                       " Ticks, number)\n"
                       "  </Update>\n";
    // Systems are added until the text reaches 19,500 bytes, so each gauge ends a little above
    // that, by less than one system plus the closing tag.
    for (int system = 0; text.size() < 19500; ++system) text += MadeSystem(gauge, system);
    text += "</Gauge>\n";
    return text;
}

}  // namespace

MadeAircraft WriteMadeAircraft(const std::string& folder, int gauges) {
    MadeAircraft made;
    // 40 windows, then virtual cockpits of 100 gauges each.
    std::string titles = "[Window Titles]\r\n";
    // Titles for Window00 to Window39, the same 40 windows the module is told to watch.
    for (int w = 0; w < 40; ++w)
        titles += "Window" + TwoDigits(w) + "=Window " + std::to_string(w) + "\r\n";
    std::string sections;
    for (int w = 0; w < 40; ++w) {
        // Only Window00 is visible; the idents run from 10000 to 10039, the values the gauges'
        // Ident macros write.
        sections += "\r\n[Window" + TwoDigits(w) +
                    "]\r\nsize_mm=1024,768\r\nvisible=" + std::string(w == 0 ? "1" : "0") +
                    "\r\nident=" + std::to_string(10000 + w) + "\r\n";
        // The module is placed once, in Window00, and given 40 windows.
        if (w == 0) sections += "gauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 40\r\n";
        int line = 1;
        // Window w gets gauges w, w + 80, w + 160 and so on, that is, every g with g % 80 == w.
        // With 1,000 gauges, Window00 gets 0, 80, …, 960 as gauge01 to gauge13.
        for (int g = w; g < gauges; g += 80)
            sections += "gauge" + TwoDigits(line++) + "=Made!made" + std::to_string(g) +
                        ", 0,0,100,50\r\n";
    }
    // One virtual cockpit per started hundred: Vcockpit01 to Vcockpit10 for 1,000 gauges, five for
    // 500.
    for (int v = 0; v * 100 < gauges; ++v) {
        sections += "\r\n[Vcockpit" + TwoDigits(v + 1) + "]\r\ntexture=$vc" + std::to_string(v) + "\r\n";
        for (int g = v * 100; g < std::min(gauges, v * 100 + 100); ++g) {
            if (g % 80 < 40) continue;  // placed in a 2D window instead
            // The line number is g's place within its hundred. For example, g = 140 lies in
            // Vcockpit02 (v = 1) with 140 % 80 = 60, so it becomes gauge40. No two gauges share a
            // number within a section.
            sections += "gauge" + TwoDigits(g - v * 100) + "=Made!made" + std::to_string(g) +
                        ", 0,0,100,50\r\n";
        }
    }
    made.panelPath = folder + "/panel.cfg";
    made.bytes += WriteFile(made.panelPath, titles + sections);
    for (int g = 0; g < gauges; ++g)
        made.bytes += WriteFile(folder + "/Made/made" + std::to_string(g) + ".xml", MadeGauge(g));
    // Each image file holds only the two bytes "BM", so every image the gauges name exists while
    // adding little to the byte total.
    for (const char* image : {"back.bmp", "lamp_on.bmp", "switch_dn.bmp", "switch_up.bmp", "needle.bmp"})
        made.bytes += WriteFile(folder + "/Made/" + image, "BM");
    return made;
}

namespace {

// One gauge of the lint's aircraft, repeated up to `bytes`.
std::string LintGauge(int index, std::size_t bytes) {
    std::string gauge = "<Gauge Name=\"g" + std::to_string(index) + "\">\n";
    gauge += "<Macro Name=\"Lamp\">(L:Lamp" + std::to_string(index % 50) + ", bool)</Macro>\n";
    gauge += "<Image Name=\"face.bmp\"/>\n";
    // Elements are added until the gauge reaches `bytes`, so each gauge overshoots by at most one
    // element plus the closing tag.
    for (int element = 0; gauge.size() < bytes; ++element) {
        // The names repeat across gauges: for example, index 2 and element 5 give (62 + 5) % 5000
        // = 67. The modulus caps the shared names at 5,000.
        const std::string n = std::to_string((index * 31 + element) % 5000);
        const std::string lamp = std::to_string(element % 50);
        gauge += "<Element>\n<Visible>@Lamp (L:Switch " + n + ", bool) and</Visible>\n";
        gauge += "<Update>\n(A:GENERAL ENG RPM:1, rpm) 1000 &gt; if{ 1 (&gt;L:Switch " + n;
        gauge += ", bool) } els{ 0 (&gt;L:Switch " + n;
        // "Switch_" with an underscore beside the "Switch " written above is the near miss the
        // header describes.
        gauge += ", bool) }\n(L:Switch_" + n;
        // The lamp's index, element % 50, shares the 0 to 49 range of the Lamp macro's index % 50.
        gauge += ", bool) s1 l1 (&gt;L:Lamp" + lamp +
                 ", bool) (&gt;K:TOGGLE_MASTER_BATTERY)\n</Update>\n";
        gauge += "<Text><String>%((L:Switch " + n;
        gauge += ", bool))%{if}ON%{else}OFF%{end}</String></Text>\n</Element>\n";
    }
    return gauge + "</Gauge>\n";
}

}  // namespace

MadeAircraft WriteLintAircraft(const std::string& folder, int gauges, double mib) {
    // The bytes per gauge: 20 MiB over 1,000 gauges gives 20,971,520 / 1,000, truncated to 20,971.
    const auto each = static_cast<std::size_t>(mib * 1024.0 * 1024.0 / gauges);
    MadeAircraft made;
    // Window00 has no module line, and the gauge lines use plain numbers (gauge0 to gauge999), not
    // TwoDigits.
    std::string panel = "[Window Titles]\r\nWindow00=Main\r\n[Window00]\r\nvisible=1\r\n";
    for (int g = 0; g < gauges; ++g) {
        const std::string name = "g" + std::to_string(g);
        std::string path = folder;
        path += "/Made/" + name + ".xml";
        made.bytes += WriteFile(path, LintGauge(g, each));
        panel += "gauge" + std::to_string(g) + "=Made!" + name + ", 0,0,10,10\r\n";
    }
    // The panel is written last, once every gauge line is known; its bytes join the gauges'.
    made.panelPath = folder + "/panel.cfg";
    made.bytes += WriteFile(made.panelPath, panel);
    return made;
}

MadeAircraft WriteCorpusPanel(const std::string& folder, const std::string& aircraftFolder) {
    const fs::path root(aircraftFolder);
    // The aircraft folder's parent is where module names are taken from. For example,
    // corpus/Foo/sub/g.xml becomes module "Foo\sub" and gauge "g".
    const fs::path gauges = root.parent_path();
    std::vector<std::pair<std::string, std::string>> placed;  // module, gauge
    MadeAircraft made;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::string extension = entry.path().extension().string();
        // The extension is lowercased, so ".XML" files are placed as well. Their sizes count in
        // `bytes`, the corpus files being read in place.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension != ".xml") continue;
        std::string module = entry.path().parent_path().lexically_relative(gauges).generic_string();
        std::replace(module.begin(), module.end(), '/', '\\');
        placed.emplace_back(module, entry.path().stem().string());
        made.bytes += static_cast<std::size_t>(entry.file_size());
    }
    // With no XML gauge, the panel is never written and panelPath stays empty.
    if (placed.empty()) return made;
    // Sorting fixes the gauge order, since directory iteration order is unspecified.
    std::sort(placed.begin(), placed.end());
    std::string lines = "[Vcockpit01]\r\ntexture=$vc\r\n";
    // Past 99, TwoDigits gives the plain number, so the lines go on as gauge100, gauge101 and so
    // on.
    for (std::size_t i = 0; i < placed.size(); ++i)
        lines += "gauge" + TwoDigits(static_cast<int>(i)) + "=" + placed[i].first + "!" +
                 placed[i].second + ", 0,0,100,100\r\n";
    made.panelPath = folder + "/panel.cfg";
    // The leading "\r\n" sets Vcockpit01 apart from the module line of Window00. The module is
    // given 40 windows, as in the made aircraft.
    made.bytes += WriteFile(made.panelPath, Panel("40", "\r\n" + lines));
    return made;
}
