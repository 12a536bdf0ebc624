// Lays the file's headers and sections out at their addresses in a copy of
// the image, as the loader maps them (without running anything), and checks
// the exported records there with the same checks the loaded DLL gets.
#include "emulator/pe/module_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "emulator/pe/module_records.h"
#include "emulator/pe/pe_image.h"
#include "emulator/text/hex_text.h"

namespace {

// As large as the largest file the emulator reads, far above any gauge
// DLL; a header that claims more is not followed.
constexpr std::uint32_t kMaxImageBytes = 64u * 1024 * 1024;

// Zeroed memory from calloc: the pages that no section fills are never
// touched, so a large image of a small file costs little.
struct FreeImage {
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};
using ImageBytes = std::unique_ptr<unsigned char[], FreeImage>;

// Copies `count` bytes from the file at `from` to the image at `to`, as far
// as both hold them.
void CopyIntoImage(const std::vector<unsigned char>& file, std::size_t from, unsigned char* image,
                   std::size_t imageSize, std::size_t to, std::size_t count) {
    if (from >= file.size() || to >= imageSize) return;
    count = std::min({count, file.size() - from, imageSize - to});
    std::memcpy(image + to, file.data() + from, count);
}

ImageBytes LayOutImage(const std::vector<unsigned char>& file, const PeImageFacts& facts) {
    ImageBytes image(
        static_cast<unsigned char*>(std::calloc(std::max<std::size_t>(facts.imageSize, 1), 1)));
    if (image == nullptr) return image;
    CopyIntoImage(file, 0, image.get(), facts.imageSize, 0, facts.headersSize);
    for (const PeSection& section : facts.sections) {
        const std::uint32_t count = section.virtualSize != 0
                                        ? std::min(section.rawSize, section.virtualSize)
                                        : section.rawSize;
        CopyIntoImage(file, section.rawOffset, image.get(), facts.imageSize, section.virtualAddress,
                      count);
    }
    return image;
}

// The image address of an export, 0 when it is not exported.
std::uintptr_t ExportAddress(const PeImageFacts& facts, const char* name) {
    const auto found = std::find(facts.exportedNames.begin(), facts.exportedNames.end(), name);
    if (found == facts.exportedNames.end()) return 0;
    const auto index = static_cast<std::size_t>(found - facts.exportedNames.begin());
    const std::uint32_t rva = index < facts.exportedRvas.size() ? facts.exportedRvas[index] : 0;
    return rva == 0 ? 0 : static_cast<std::uintptr_t>(facts.imageBase + rva);
}

}  // namespace

std::string GaugeModuleFileProblem(const std::vector<unsigned char>& bytes) {
    const PeImageFacts facts = InspectPeImage(bytes);
    std::string problem = PeImageProblem(facts);
    if (!problem.empty()) return problem;
    const std::uintptr_t importTable = ExportAddress(facts, "ImportTable");
    const std::uintptr_t linkage = ExportAddress(facts, "Linkage");
    const bool namesImportTable = std::count(facts.exportedNames.begin(), facts.exportedNames.end(),
                                             "ImportTable") > 0;
    const bool namesLinkage = std::count(facts.exportedNames.begin(), facts.exportedNames.end(),
                                         "Linkage") > 0;
    if (!namesImportTable && !namesLinkage)
        return "it exports neither ImportTable nor Linkage: not a gauge module";
    if (!namesImportTable || !namesLinkage)
        return std::string("it does not export ") + (namesImportTable ? "Linkage" : "ImportTable");
    if (facts.imageSize > kMaxImageBytes) {
        return "its headers give an image of " + Hex(facts.imageSize) + " bytes, more than a DLL has";
    }

    const ImageBytes laidOut = LayOutImage(bytes, facts);
    if (laidOut == nullptr)
        return "its image of " + Hex(facts.imageSize) + " bytes does not fit in memory";
    const ImageSpan image{static_cast<std::uintptr_t>(facts.imageBase), facts.imageSize, laidOut.get()};
    // An export whose address cannot be read is reported as lying outside.
    std::string found = ImportTableProblem(image.At(importTable), image);
    if (!found.empty()) return found;
    const LinkageRecord record = ReadLinkage(image.At(linkage), image);
    found = LinkageProblem(record, image);
    if (!found.empty()) return found;
    return GaugeProblem(ReadGaugeHeader(image.At(record.gauges.front()), image), image);
}
