// The lint of the panel.cfg's gauge lines: `guageNN=` keys, which the
// simulator does not read; the same gauge line twice in one window; and,
// where the simulator's Gauges folder is given, gauge files found nowhere.
#pragma once

#include <string_view>

#include "emulator/lint/lint_finding.h"
#include "emulator/panel/panel_model.h"

// `content`: the panel.cfg's text, for the keys the reader does not keep.
void LintPanelConfig(const PanelModel& model, std::string_view content, bool gaugesFolderGiven,
                     LintSink& sink);
