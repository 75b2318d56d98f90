/*
 * Prepares a document and a scripted viewer run for the tests, and builds the text that their
 * screens are compared with. LoadForViewer leaves the wrapped document in shared state, so it has
 * to come before RunViewerOn, which starts the platform, sets the mode and plays the keys. Runs,
 * StatusBar and ScreenOf only put strings together.
 */
#include "tests/reader/ui/viewer_support.h"

#include <fstream>
#include <sstream>

#include "reader/document/document.h"
#include "reader/ui/ui.h"
#include "reader/ui/viewer.h"
#include "tests/support/loader_errors.h"
#include "tests/support/qvd_header.h"

using namespace quilview;

// The extern declaration in the header is what makes this constant visible to other files; a const
// at this level is otherwise local to its own file.
const char* const TITLE_BAR = " Quilview v1.0 (C) 2026 Zizio & Bril <<FREEWARE>>   [F1 - HELP]";

const std::map<uint8_t, char> VIEWER_LEGEND = {{0x07, '.'}, {0x1A, 'b'}, {0x05, 'l'}, {0x0D, 'S'},
                                               {0x1E, 'd'}, {0x4F, 'R'}, {0x08, 's'}, {0x0F, 'H'},
                                               {0x70, 'm'}, {0x78, 'M'}};

std::string QvdText(const std::vector<std::string>& body, const std::string& home,
                    const std::string& index, bool wrap, const std::string& defaultColor) {
    std::string text = QvdHeader(
        {.defaultColor = defaultColor, .wrap = wrap, .homeLabel = home, .indexLabel = index});
    for (const std::string& line : body)
        text += line + "\n";
    return text;
}

// Reads in binary mode so that line ends arrive unchanged. A file that cannot be opened gives an
// empty string, which fails the test but does not stop it.
std::string ReadFixture(const char* name) {
    std::ifstream in(std::string(VIEWER_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_FALSE(bytes.str().empty()) << "fixture " << name;
    return bytes.str();
}

// A failed ASSERT leaves only this function, and the calling test goes on. The inner block ends
// the error collector's life before the viewer's dialog is installed.
void LoadForViewer(const std::string& text, const char* name) {
    {
        LoaderErrors errors;
        ASSERT_TRUE(LoadDocumentFromMemory(text.data(), text.size(), name)) << errors.First();
        ASSERT_TRUE(ApplyWrap(document.header.defaultWrap != 0, 80));
        EXPECT_TRUE(errors.messages.empty()) << errors.First();
    }
    // The viewer's own errors go to its dialog.
    SetErrorDialog([](const char* message) { ErrorDialog("%s", message); });
}

void RunViewerOn(const std::vector<ScriptStep>& keys, int rows) {
    StartTestPlatform({.keys = keys, .terminalRows = rows});
    ASSERT_TRUE(SetVideoMode(80, 50));
    ScenarioResult result = RunScenario([] { RunViewer(); });
    ASSERT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
    EXPECT_EQ(StepsLeft(), 0u);
}

std::string Runs(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) {
        std::istringstream runs(row);
        std::string run;
        // The first character is the symbol and the rest its count, so "S7 .73" fills 80 columns.
        while (runs >> run)
            text += std::string(std::stoi(run.substr(1)), run[0]);
        text += "\n";
    }
    return text;
}

std::string StatusBar(int first, int last, int total, const char* name) {
    std::string status = " Lines: " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                         std::to_string(total);
    // " Lines: 1-48/120" has 16 characters and gets 11 blanks, so that the file part starts in
    // column 27.
    status.resize(27, ' ');
    return status + "File: '" + name + "'";
}

std::string ScreenOf(const std::vector<std::string>& textRows, const std::string& status) {
    std::string text = std::string(TITLE_BAR) + "\n";
    for (const std::string& row : textRows)
        text += row + "\n";
    return text + status + "\n";
}
