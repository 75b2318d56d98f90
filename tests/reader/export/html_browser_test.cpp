// The HTML pages opened in a real browser: headless Chromium parses them
// and gives back the document it built.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Converts a document with the program, lets Chromium load the page and checks the DOM it dumps:
// the title must sit in the head and each link must have its anchor. SetUp looks for the browser
// along PATH and skips the test where there is none, so CheckPage can rely on the path in
// chromium. CheckPage writes page.htm into the fixture's temporary folder, hands it to Dom and
// searches the text that comes back.
std::string FindChromium() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        for (const char* name : {"chromium", "chromium-browser"})
            if (access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
    return "";
}

class HtmlInBrowser : public ::testing::Test {
  protected:
    void SetUp() override {
        chromium = FindChromium();
        if (chromium.empty())
            GTEST_SKIP() << "chromium is not installed (scripts/setup installs it)";
        ASSERT_FALSE(dir.empty());
    }
    // The DOM Chromium builds from the page.
    std::string Dom(const fs::path& page) {
        // The profile lies in the test's own folder, which keeps the run apart from the user's
        // Chromium profile.
        std::string flags =
            " --headless --disable-gpu --disable-quic --no-first-run"
            " --disable-background-networking --disable-component-update --disable-sync"
            " --user-data-dir='" +
            (dir / "profile").string() + "'";
        if (geteuid() == 0)
            flags += " --no-sandbox";  // Chromium refuses to start as root otherwise
        return CaptureCommand("timeout 60 '" + chromium + "'" + flags + " --dump-dom 'file://" +
                              page.string() + "' 2>/dev/null");
    }
    // The source goes into the shell command as it stands, so the caller quotes a path; an empty
    // one names no document and converts the built-in manual.
    void CheckPage(const std::string& source) {
        fs::path page = dir / "page.htm";
        std::string cmd = "'" QUILVIEW_PATH "' --to html -o '" + page.string() + "' " + source;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::string dom = Dom(page);
        ASSERT_FALSE(dom.empty()) << "chromium gave no document";
        // The title must have been parsed into the head, not shown in the body.
        size_t headEnd = dom.find("</head>");
        size_t title = dom.find("<title>");
        ASSERT_NE(headEnd, std::string::npos) << dom.substr(0, 400);
        // A missing title fails here too, since npos is not below headEnd.
        ASSERT_LT(title, headEnd) << dom.substr(0, 400);
        size_t titleEnd = dom.find("</title>", title);
        ASSERT_LT(titleEnd, headEnd);
        EXPECT_EQ(dom.substr(title + 7, titleEnd - title - 7),
                  "Generated with Quilview version 1.0");
        std::set<std::string> anchors;
        // Chromium writes tag and attribute names in lower case, so the converter's <A
        // HREF="#HOME"> comes back as <a href="#HOME">.
        std::regex name("<a name=\"([^\"]*)\">");
        for (auto it = std::sregex_iterator(dom.begin(), dom.end(), name);
             it != std::sregex_iterator(); ++it)
            anchors.insert((*it)[1]);
        EXPECT_FALSE(anchors.empty());
        std::regex href("href=\"([^\"]*)\"");
        int links = 0;
        for (auto it = std::sregex_iterator(dom.begin(), dom.end(), href);
             it != std::sregex_iterator(); ++it) {
            std::string target = (*it)[1];
            links++;
            ASSERT_EQ(target.rfind("#", 0), 0u) << target;
            // Dropping the '#' turns "#HOME" into "HOME", the form in which anchors holds the
            // names.
            EXPECT_TRUE(anchors.count(target.substr(1))) << "no anchor for " << target;
        }
        // Without this a page that lost its links would pass, as the loop would check nothing.
        EXPECT_GT(links, 0);
    }
    std::string chromium;
    TempFolder folder{"quilview-html"};
    const fs::path& dir = folder.path;
};

TEST_F(HtmlInBrowser, ManualHasTitleAndEveryLinkReachesAnAnchor) {
    CheckPage("");
}

TEST_F(HtmlInBrowser, GameHelpHasTitleAndEveryLinkReachesAnAnchor) {
    ASSERT_TRUE(fs::exists(TAVX_QVD_PATH));
    CheckPage("'" TAVX_QVD_PATH "'");
}

}  // namespace
