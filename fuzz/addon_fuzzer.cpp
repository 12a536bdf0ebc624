// Fuzzes the add-on.xml reader: any bytes give gauge folders and problems
// on lines of the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "emulator/panel/addon_package.h"
#include "reader_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const AddonPackage package = ReadAddonPackage(text, "add-on/add-on.xml");
    const int lines = LineCount(text);
    for (const ReadProblem& problem : package.problems)
        FuzzRequire(OnALine(problem.where.line, lines), "problem line");
    for (const AddonGaugeFolder& folder : package.gaugeFolders) {
        FuzzRequire(folder.where.line >= 1 && folder.where.line <= lines, "folder line");
        FuzzRequire(!folder.resolved.empty(), "a folder has a path");
    }
    return 0;
}
