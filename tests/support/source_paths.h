// Where the repository's examples and test fixtures lie, for the tests that
// read them. Only source_paths.cpp is compiled with these folders' absolute
// paths: a clone in another folder compiles that one file again and takes
// every other test object from the compiler cache.
#pragma once

#include <string>

// examples/
const std::string& ExamplesDir();
// tests/emulator/fixtures
const std::string& EmulatorFixturesDir();
// tests/check/fixtures
const std::string& CheckFixturesDir();
// tests/panel/fixtures
const std::string& PanelFixturesDir();
// ../shared/gauge-corpus beside the source tree: real shipped gauges, which
// tests read where the folder exists and skip, saying so, where it does not.
const std::string& GaugeCorpusDir();
