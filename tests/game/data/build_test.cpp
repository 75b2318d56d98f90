// The asset maker as the build runs it: the same bytes every time, the help
// converted to code page 437, a clear error for a character it cannot hold,
// and an install that puts every file in its place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/test_support.h"
#include "tools/assets/assets.h"

namespace fs = std::filesystem;

namespace {

// A file that can't be opened reads as an empty string, not an error, so callers check for
// emptiness or existence on their own.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// std::system returns a wait status, not the exit code: a program ending with exit(1) gives 1
// here, and a status without a normal exit gives -1, which matches no expected code.
int RunCommand(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Single quotes keep spaces and shell characters in a path literal; the path itself must hold no
// single quote.
std::string Quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Every output goes below out, so runs with different folders share no file.
std::string MakeData(const fs::path& out, const fs::path& help) {
    return std::string(Quoted(TAVX_ASSETS)) + " --out " + Quoted(out) + " --help-source " +
           Quoted(help) + " --icons " + Quoted(out / "icons") + " --contact-sheet " +
           Quoted(out / "sheet.png");
}

// Relative to the --out folder; the icon and sheet entries follow the options MakeData passes.
const char* const kOutputs[] = {"PICDATA.BIN",
                                "WAVDATA.BIN",
                                "tavx.qvd",
                                "icons/128x128/apps/tavarix.png",
                                "icons/48x48/apps/tavarix.png",
                                "sheet.png"};

}  // namespace

TEST(AssetMaker, GivesTheSameBytesOnEveryRunAndAsTheBuild) {
    TempFolder a, b;
    ASSERT_FALSE(a.path.empty());
    ASSERT_FALSE(b.path.empty());
    fs::path help = fs::path(TAVX_SOURCE_DIR) / "game/data/tavx.qvd";
    ASSERT_EQ(RunCommand(MakeData(a.path, help)), 0);
    ASSERT_EQ(RunCommand(MakeData(b.path, help)), 0);
    for (const char* name : kOutputs) {
        std::string first = ReadBytes(a.path / name);
        // Two missing files would both read as empty and compare equal below.
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_EQ(first, ReadBytes(b.path / name)) << name << " differs between two runs";
    }
    // These three are also compared with the build tree; the icons and the sheet only between the
    // two runs.
    for (const char* name : {"PICDATA.BIN", "WAVDATA.BIN", "tavx.qvd"})
        EXPECT_EQ(ReadBytes(a.path / name),
                  ReadBytes(fs::path(TAVX_BUILD_DIR) / "game/shell" / name))
            << name << " in the build tree is not what the sources make";
}

TEST(AssetMaker, ConvertsTheHelpToCodePage437) {
    std::string source = ReadBytes(fs::path(TAVX_SOURCE_DIR) / "game/data/tavx.qvd");
    std::string built = ReadBytes(fs::path(TAVX_BUILD_DIR) / "game/shell/tavx.qvd");
    // Without an ä in the source the checks below would prove nothing about the conversion.
    ASSERT_NE(source.find("ä"), std::string::npos);
    // ä and ö are single bytes now, and no UTF-8 lead byte is left.
    EXPECT_NE(built.find("P\x84iv\x84n"), std::string::npos);
    EXPECT_NE(built.find("N\x84pp\x84imet"), std::string::npos);
    // 0xC3 leads both ä and ö in UTF-8. In code page 437 it is a box-drawing character, so a help
    // text using that one would fail here too.
    EXPECT_EQ(built.find('\xC3'), std::string::npos);
    EXPECT_EQ(built.find('\r'), std::string::npos);
    // Each ä shrinks from two bytes to one.
    EXPECT_LT(built.size(), source.size());
}

TEST(AssetMaker, RefusesAHelpCharacterTheCodePageLacksAndNamesTheLine) {
    std::string cp437, error;
    EXPECT_TRUE(HelpToCp437("<HYPERTEXT>\nÄö é ═\n", &cp437, &error)) << error;
    // Ä becomes 8E, ö 94, é 82 and ═ CD; ASCII and line ends pass unchanged.
    EXPECT_EQ(cp437, "<HYPERTEXT>\n\x8E\x94 \x82 \xCD\n");
    EXPECT_FALSE(HelpToCp437("one\ntwo\nthree \xE2\x82\xAC\n", &cp437, &error));  // the euro sign
    // Lines count from 1: two line ends precede the euro sign.
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    EXPECT_NE(error.find("U+20AC"), std::string::npos) << error;
    // A control character is refused even though it is valid UTF-8.
    EXPECT_FALSE(HelpToCp437("a\x01z", &cp437, &error));
    // E9 opens a three-byte UTF-8 sequence, but a line end follows.
    EXPECT_FALSE(HelpToCp437("caf\xE9\n", &cp437, &error));  // Latin-1, not UTF-8
}

TEST(AssetMaker, FailsClearlyWhenItCannotWrite) {
    TempFolder a;
    fs::path missing = a.path / "no" / "such" / "folder";
    std::string command =
        std::string(Quoted(TAVX_ASSETS)) + " --out " + Quoted(missing) + " 2>/dev/null";
    // Exactly 1 means the tool itself reported failure; a shell that can't find the program gives
    // 127.
    EXPECT_EQ(RunCommand(command), 1);
    // The failed run must not have created the folder chain.
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(RunCommand(std::string(Quoted(TAVX_ASSETS)) + " --bogus 2>/dev/null"), 1);
}

TEST(Install, PutsProgramsDataDesktopEntryAndIconInPlace) {
    TempFolder root;
    ASSERT_FALSE(root.path.empty());
    // DESTDIR is put before the prefix, so /opt/tavx lands inside the temporary folder and the
    // real system stays untouched.
    std::string command = "DESTDIR=" + Quoted(root.path) + " " + Quoted(CMAKE_COMMAND) +
                          " --install " + Quoted(TAVX_BUILD_DIR) + " --prefix /opt/tavx >/dev/null";
    ASSERT_EQ(RunCommand(command), 0);
    fs::path p = root.path / "opt/tavx";
    for (const char* file :
         {"bin/tavarix", "bin/quilview", "share/tavarix/PICDATA.BIN", "share/tavarix/WAVDATA.BIN",
          "share/tavarix/tavx.qvd", "share/tavarix/tavx-en.qvd",
          "share/tavarix/locale/en/LC_MESSAGES/tavarix.mo", "share/applications/tavarix.desktop",
          "share/icons/hicolor/48x48/apps/tavarix.png",
          "share/icons/hicolor/64x64/apps/tavarix.png",
          "share/icons/hicolor/128x128/apps/tavarix.png"})
        EXPECT_TRUE(fs::is_regular_file(p / file)) << file;
    EXPECT_EQ(ReadBytes(p / "share/tavarix/PICDATA.BIN"),
              ReadBytes(fs::path(TAVX_BUILD_DIR) / "game/shell/PICDATA.BIN"));
    std::string desktop = ReadBytes(p / "share/applications/tavarix.desktop");
    // The line ends on both sides demand the whole line, so a TryExec entry or added arguments
    // would not match.
    EXPECT_NE(desktop.find("\nExec=tavarix\n"), std::string::npos);
    EXPECT_NE(desktop.find("\nIcon=tavarix\n"), std::string::npos);
    std::string icon = ReadBytes(p / "share/icons/hicolor/128x128/apps/tavarix.png");
    // Stops before the substr calls, which throw when they start past the end; bytes 16 to 23 are
    // read below.
    ASSERT_GT(icon.size(), 24u);
    EXPECT_EQ(icon.substr(1, 3), "PNG");
    // The IHDR chunk: width and height, big-endian, 128 each.
    EXPECT_EQ(icon.substr(16, 8), std::string("\0\0\0\x80\0\0\0\x80", 8));
}
