// The folders named in source_paths.h, from the definitions CMake gives this
// file alone (tests/CMakeLists.txt).
#include "support/source_paths.h"

const std::string& ExamplesDir() {
    static const std::string dir = TQ_EXAMPLES_DIR;
    return dir;
}

const std::string& EmulatorFixturesDir() {
    static const std::string dir = TQ_EMULATOR_FIXTURES_DIR;
    return dir;
}

const std::string& CheckFixturesDir() {
    static const std::string dir = TQ_CHECK_FIXTURES_DIR;
    return dir;
}

const std::string& PanelFixturesDir() {
    static const std::string dir = TQ_PANEL_FIXTURES_DIR;
    return dir;
}

const std::string& GaugeCorpusDir() {
    static const std::string dir = TQ_GAUGE_CORPUS_DIR;
    return dir;
}
