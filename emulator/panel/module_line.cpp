// The module's gauge lines, placed or meant (see module_line.h).
#include "emulator/panel/module_line.h"

#include "emulator/files/file_text.h"
#include "emulator/panel/module_install.h"
#include "emulator/panel/panel_model.h"
#include "emulator/text/edit_distance.h"
#include "emulator/text/text_encoding.h"

namespace {

// The module's file name with up to this many letters inserted, removed or
// replaced (`_x86`, `_x64 (1)`, a letter dropped, `_quorin` left out) is
// taken as meant; other gauge modules' names lie much further.
constexpr std::size_t kModuleNameSlack = 7;
// The same for the gauge's name after '!': two letters.
constexpr std::size_t kGaugeNameSlack = 2;
// The module's file name without its `_x64`: any name that begins so is meant.
constexpr char kModuleNameStem[] = "kvr_p3d_tessel_quorin";

}  // namespace

std::string ModuleFileNameOf(const std::string& module) {
    std::string name = LowerAscii(FileNameOf(module));
    for (;;) {
        const std::size_t dot = name.size() >= 4 ? name.size() - 4 : std::string::npos;
        if (dot == std::string::npos ||
            (name.compare(dot, 4, ".dll") != 0 && name.compare(dot, 4, ".gau") != 0))
            return name;
        name.erase(dot);
    }
}

bool PlacesTheModule(const PanelGaugeLine& line, const std::vector<std::string>& folders) {
    if (!line.hasBang || !EqualsIgnoringCase(line.gauge, kModuleGaugeName)) return false;
    if (EqualsIgnoringCase(line.module, kModuleFileName)) return true;
    return !FolderOf(line.module).empty() &&
           EqualsIgnoringCase(FileNameOf(line.module), kModuleFileName) &&
           !FindModuleFile(line.module, folders).empty();
}

bool MeansTheModule(const PanelGaugeLine& line) {
    const std::string file = ModuleFileNameOf(line.module);
    if (StartsWith(file, kModuleNameStem) ||
        EditDistance(file, kModuleFileName, kModuleNameSlack + 1) <= kModuleNameSlack)
        return true;
    return line.hasBang &&
           EditDistance(line.gauge, kModuleGaugeName, kGaugeNameSlack + 1) <= kGaugeNameSlack;
}
