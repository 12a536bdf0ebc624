// The lint of one XML gauge file as a whole: the images it names found in
// its folder as the simulator looks for them, its macros used, its
// formatted texts' %( )% and %{...} blocks closed and their \{fntN} and
// \{imgN} within the text element's fonts and images, and its disable
// comments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "emulator/files/folder_listings.h"
#include "emulator/lint/disable_comments.h"
#include "emulator/lint/lint_finding.h"
#include "emulator/panel/xml_document.h"

// Lints the gauge at `path` (its `content` parsed as `doc`); returns the
// ranges its disable comments silence.
std::vector<SilencedRange> LintGaugeFile(const std::string& path, std::string_view content,
                                         const XmlDocument& doc, FolderListings& folders,
                                         LintSink& sink);

// The %( )%, %{if} %{else} %{end}, %{case}, %{loop} %{next} structure of one
// formatted text that begins on `firstLine` of `path`.
void LintFormattedText(std::string_view text, const std::string& path, int firstLine, int fonts,
                       int images, LintSink& sink);
