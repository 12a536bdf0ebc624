// A gauge DLL checked from its file alone, without loading or running it:
// the PE headers, the exports ImportTable and Linkage, and the records
// behind them, read from the sections as the loader would lay them out.
// The file's pointers hold addresses of the image at its preferred base,
// and are read as such. Portable.
#pragma once

#include <string>
#include <vector>

// Why the file's bytes are not a 64-bit gauge module of this kind, in the
// words the emulator uses when it loads one; empty when they are. Records
// that the DLL fills in only when it runs cannot be seen here.
std::string GaugeModuleFileProblem(const std::vector<unsigned char>& bytes);
