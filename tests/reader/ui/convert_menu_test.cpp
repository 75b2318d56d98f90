// The conversion menu driven with scripted keys over the test platform.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/cp437.h"
#include "reader/document/document.h"
#include "reader/export/export.h"
#include "reader/platform/test_platform.h"
#include "reader/ui/ui.h"
#include "tests/support/qvd_header.h"
#include "tests/support/test_support.h"

using namespace quilview;
using namespace host;

namespace fs = std::filesystem;

namespace {

// The text of a shot with the frames and the blanks around each row taken
// away, the rows joined by one blank: a message as it reads, however the
// box broke it.
std::string BoxText(const ScreenShot& shot) {
    std::istringstream rows(ShotText(shot));
    std::string row, text;
    while (std::getline(rows, row)) {
        for (const char* frame : {"║", "╔", "╗", "╚", "╝", "═"}) {
            for (size_t at; (at = row.find(frame)) != std::string::npos;)
                row.replace(at, std::strlen(frame), " ");
        }
        size_t first = row.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        text +=
            (text.empty() ? "" : " ") + row.substr(first, row.find_last_not_of(' ') - first + 1);
    }
    return text;
}

const std::string kQvd =
    QvdHeader({.highlightColor = "0E", .wrap = false, .homeLabel = "", .indexLabel = ""}) +
    "short\n";

class Menu : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(dir.empty()); }
    void TearDown() override { FreeDocument(); }
    void Load(const std::string& text, const std::string& name) {
        path = (dir / name).string();
        ASSERT_TRUE(LoadDocumentFromMemory(text.data(), text.size(), path.c_str()));
    }
    void Run(const std::vector<ScriptStep>& keys) {
        StartTestPlatform({.keys = keys});
        ASSERT_TRUE(SetVideoMode(80, 50));
        ScenarioResult result = RunScenario([] { ConvertMenu(); });
        ASSERT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
        EXPECT_EQ(StepsLeft(), 0u);
    }
    // The menu's rows as the user saw them before the first key.
    std::string MenuRows() {
        const ScreenShot& shot = StepShots().at(0);
        std::string rows;
        for (int y = 21; y <= 29; y++) {
            std::string row;
            for (int x = 26; x < 26 + 28; x++)
                row += char(shot.cells[(y * shot.columns + x) * 2]);
            rows += Cp437ToUtf8(row) + "\n";
        }
        return rows;
    }
    TempFolder folder{"quilview-menu"};
    const fs::path& dir = folder.path;
    std::string path;
};

TEST_F(Menu, EntriesOnOffer) {
    Load("just plain text\n", "plain.txt");
    Run({"q"});
    EXPECT_EQ(MenuRows(),
              "║   File conversion menu   ║\n"
              "║                          ║\n"
              "║      [1] TXT             ║\n"
              "║                          ║\n"
              "║                          ║\n"
              "║      [Q] Quit            ║\n"
              "║                          ║\n"
              "║     Make your choise!    ║\n"
              "╚══════════════════════════╝\n");
    FreeDocument();
    Load(kQvd, "doc.qvd");
    Run({KEY_ESC});
    EXPECT_NE(MenuRows().find("[2] HTML"), std::string::npos);
    EXPECT_EQ(MenuRows().find("[3] QVD"), std::string::npos);
    ASSERT_TRUE(LoadDocument(nullptr));
    Run({"Q"});
    EXPECT_NE(MenuRows().find("[2] HTML"), std::string::npos);
    EXPECT_NE(MenuRows().find("[3] QVD"), std::string::npos);
}

TEST_F(Menu, ClosingRestoresScreenAndAttribute) {
    Load(kQvd, "doc.qvd");
    StartTestPlatform({.keys = {"2", "n", "x", KEY_ESC}});
    ASSERT_TRUE(SetVideoMode(80, 50));
    PutString(0, 0, "under the menu");
    SetAttribute(0x1E);
    ScreenShot before = CurrentShot();
    ScenarioResult result = RunScenario([] { ConvertMenu(); });
    ASSERT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
    EXPECT_EQ(CurrentShot().cells, before.cells);
    EXPECT_EQ(currentAttribute, 0x1E);
    // "No" to the question wrote nothing and kept the menu open.
    EXPECT_NE(ShotText(StepShots().at(1)).find("Write file '" + dir.string() + "/doc.HTM'? (y/N)"),
              std::string::npos);
    EXPECT_NE(ShotText(StepShots().at(2)).find("File conversion menu"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "doc.HTM"));
}

TEST_F(Menu, TextWithAndWithoutWrapping) {
    std::string wide(120, 'w');
    wide[60] = ' ';
    std::string doc = kQvd + wide + "\n";
    Load(doc, "doc.qvd");
    Run({"1", "y", KEY_ENTER});  // wrap off: no wrap question, then the message
    EXPECT_EQ(ReadWholeFile(dir / "doc.TXT"), "short\n" + wide + "\n");
    EXPECT_NE(
        ShotText(StepShots().at(2)).find("File '" + dir.string() + "/doc.TXT' saved successfully!"),
        std::string::npos);

    ASSERT_TRUE(ApplyWrap(true));
    Run({"1", "y", "n", KEY_ENTER});
    EXPECT_EQ(ReadWholeFile(dir / "doc.TXT"), "short\n" + wide + "\n");
    Run({"1", "y", "y", KEY_ENTER});
    EXPECT_EQ(ReadWholeFile(dir / "doc.TXT"),
              "short\n" + wide.substr(0, 60) + "\n" + wide.substr(61) + "\n");
}

// File names come from the command line in UTF-8; the boxes show them in
// the screen's code page, and the file gets the name as given.
TEST_F(Menu, ANonAsciiNameIsShownAsTyped) {
    Load(kQvd, "p\xC3\xA4iv\xC3\xA4.qvd");
    Run({"1", "y", KEY_ENTER});
    EXPECT_NE(ShotText(StepShots().at(1)).find("/p\xC3\xA4iv\xC3\xA4.TXT'? (y/N)"),
              std::string::npos)
        << ShotText(StepShots().at(1));
    EXPECT_NE(ShotText(StepShots().at(2)).find("/p\xC3\xA4iv\xC3\xA4.TXT' saved successfully!"),
              std::string::npos)
        << ShotText(StepShots().at(2));
    EXPECT_EQ(ReadWholeFile(dir / "p\xC3\xA4iv\xC3\xA4.TXT"), "short\n");
}

TEST_F(Menu, UnwritableNameShowsTheError) {
    Load(kQvd, "doc.qvd");
    fs::create_directory(dir / "doc.TXT");  // the output name is taken by a folder
    Run({"1", "y", KEY_ENTER});
    EXPECT_NE(
        ShotText(StepShots().at(2)).find("Error writing file '" + dir.string() + "/doc.TXT'!"),
        std::string::npos)
        << ShotText(StepShots().at(2));
    EXPECT_TRUE(fs::is_directory(dir / "doc.TXT"));
}

// A conversion whose output is the document itself, by its own name or by
// another one linked to it, is refused and the document keeps its tabs.
TEST_F(Menu, TheDocumentItselfIsNeverReplaced) {
    const std::string text = "a\tb\n";
    struct Case {
        const char* document;
        const char* link;  // made a hard link to the document, or null
        const char* output;
    } cases[] = {
        {"notes.TXT", nullptr, "notes.TXT"},
        {"notes.txt", "notes.TXT", "notes.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        fs::remove_all(dir);
        fs::create_directory(dir);
        { std::ofstream(dir / c.document, std::ios::binary) << text; }
        if (c.link) fs::create_hard_link(dir / c.document, dir / c.link);
        Load(text, c.document);
        Run({"1", "x", "q"});
        std::string box = BoxText(StepShots().at(1));
        EXPECT_NE(box.find("'" + (dir / c.output).string() +
                           "' is the document itself; it would be replaced by its own conversion"),
                  std::string::npos)
            << box;
        EXPECT_NE(ShotText(StepShots().at(2)).find("File conversion menu"), std::string::npos);
        EXPECT_EQ(ReadWholeFile(dir / c.document), text);
        FreeDocument();
    }
}

}  // namespace
