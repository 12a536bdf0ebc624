// The panel behind a scenario's `panel` line: read once the scenario is
// parsed, before anything runs, with paths taken from the scenario's
// folder; and the windows that later lines name by ident or title turned
// into identifiers.
#pragma once

#include <string>
#include <vector>

#include "emulator/run/scenario.h"

// Reads the panel and resolves the named windows of `parsed`. Each fault
// is added to `parsed.errors` with its line ("cannot read the panel ...",
// "no window of the panel ..."); false when there was any.
bool ResolveScenarioPanel(ParsedScenario& parsed, const std::string& scenarioPath);
