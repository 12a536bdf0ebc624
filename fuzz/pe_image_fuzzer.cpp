// Fuzzes the DLL file reader: any bytes give facts and a problem in words,
// with reads bounded by the file, and the module's records are read only
// from inside the image laid out from it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "emulator/pe/module_file.h"
#include "emulator/pe/pe_image.h"
#include "reader_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    const PeImageFacts facts = InspectPeImage(bytes);
    FuzzRequire(facts.isPe || !facts.notPeReason.empty(), "a file that is not PE says why");
    FuzzRequire(facts.exportedNames.size() <= 65536 && facts.importedModules.size() <= 4096,
                "lists are bounded");
    (void)PeImageProblem(facts);
    (void)GaugeModuleFileProblem(bytes);
    return 0;
}
