// Helpers for the viewer scenarios: loading documents as the reader does,
// running the viewer on scripted keys, and building expected screens.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "reader/platform/test_platform.h"

using namespace quilview;

// The title bar as every viewer screen shows it.
extern const char* const TITLE_BAR;

// The attributes the viewer scenarios name: '.' 0x07 plain, 'b' 0x1A bars,
// 'l' 0x05 link, 'S' 0x0D selected link, 'd' 0x1E another default colour,
// 'H' 0x0F the highlight colour, 'm' 0x70 and 'M' 0x78 a search match and
// the current one on plain text (reverse video).
extern const std::map<uint8_t, char> VIEWER_LEGEND;

// A hypertext document with the given header values and body lines.
std::string QvdText(const std::vector<std::string>& body, const std::string& home = "",
                    const std::string& index = "", bool wrap = false,
                    const std::string& defaultColor = "07");
std::string ReadFixture(const char* name);
// Loads from memory under name and applies the header's wrap, as the
// start-up does. Errors of the loader fail the test.
void LoadForViewer(const std::string& text, const char* name);

// Runs the viewer on the 80x50 mode in a terminal of `rows` rows (0: a
// window, all 50) and expects it to return with every key used.
void RunViewerOn(const std::vector<ScriptStep>& keys, int rows = 0);

// Rows of a run-length picture: "b80" is 80 b's, "S7 .73" is 7 S's and 73
// dots. Each row gets a line end.
std::string Runs(const std::vector<std::string>& rows);
// The status bar text of the viewer.
std::string StatusBar(int first, int last, int total, const char* name);
// A screen as ShotText gives it: title, text rows (trailing blanks cut by
// the caller's strings), status.
std::string ScreenOf(const std::vector<std::string>& textRows, const std::string& status);
