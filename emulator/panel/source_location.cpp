// Formatting of source locations for findings.
#include "emulator/panel/source_location.h"

std::string FormatLocation(const SourceLocation& where) {
    if (where.line <= 0) return where.file;
    return where.file + ":" + std::to_string(where.line);
}
