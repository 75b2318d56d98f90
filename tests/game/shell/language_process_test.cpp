// The real tavarix in tmux choosing its language from the environment and
// the option, on a machine whose locales need not be generated: the first
// screen of a game read in the language chosen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/support/tmux_terminal.h"

namespace {

const char* const TAVARIX = TAVX_BUILD_DIR "/game/shell/tavarix";
const char* const ENGLISH_PROMPT = "Name your supermarket chain:";
const char* const FINNISH_PROMPT = "Keksi supermarketketjullesi nimi:";

// The game with only the given language settings in its environment.
std::string Game(const std::string& settings, const std::string& arguments = "") {
    return "env -u DISPLAY -u WAYLAND_DISPLAY -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG "
           "-u TAVARIX_LANGUAGE TERM=xterm-256color TAVARIX_CLOCK=36000 " +
           settings + " '" + TAVARIX + "' --display terminal --audio none " + arguments;
}

// Waits for the first picture, in half blocks.
bool WaitForPicture(const TmuxTerminal& terminal) {
    return terminal.WaitFor([](const std::string& screen) {
        return screen.find("▀") != std::string::npos || screen.find("▄") != std::string::npos;
    });
}

// Through the three intro pictures (typed ahead once the first is drawn)
// and the menu's "1" to the chain's name prompt; true when `prompt` shows.
bool ReachesPrompt(const TmuxTerminal& terminal, const std::string& prompt) {
    if (!WaitForPicture(terminal)) return false;
    terminal.Keys("Enter Enter Enter 1");
    return terminal.WaitForText(prompt, 20);
}

struct LanguageCase {
    const char* settings;
    const char* arguments;
    const char* prompt;
};

void ExpectPrompts(const std::vector<LanguageCase>& cases) {
    for (const LanguageCase& c : cases) {
        TmuxTerminal terminal(80, 25, Game(c.settings, c.arguments));
        EXPECT_TRUE(ReachesPrompt(terminal, c.prompt)) << c.settings << " " << c.arguments << "\n"
                                                       << terminal.Text();
    }
}

TEST(GameLanguage, EnglishWhereTheEnvironmentOrTheOptionAsksForIt) {
    if (!HaveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
    ExpectPrompts({
        // en_US.UTF-8 is English even where that locale is not generated.
        {"LANG=en_US.UTF-8", "", ENGLISH_PROMPT},
        {"LANGUAGE=de:en", "", ENGLISH_PROMPT},
        {"LANG=C TAVARIX_LANGUAGE=en", "", ENGLISH_PROMPT},
        {"LANG=fi_FI.UTF-8", "--language en", ENGLISH_PROMPT},
    });
}

TEST(GameLanguage, FinnishEverywhereElse) {
    if (!HaveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
    ExpectPrompts({
        {"LANG=C.UTF-8", "", FINNISH_PROMPT},
        {"LANG=fi_FI.UTF-8", "", FINNISH_PROMPT},
        {"", "", FINNISH_PROMPT},
        {"LANG=en_US.UTF-8 LANGUAGE=en", "--language fi", FINNISH_PROMPT},
        {"TAVARIX_LANGUAGE=en", "--language=fi", FINNISH_PROMPT},
    });
}

TEST(GameLanguage, EnglishYesNoQuestionTakesYAndN) {
    if (!HaveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
    TmuxTerminal terminal(80, 25, Game("LANG=en_GB.UTF-8"));
    ASSERT_TRUE(ReachesPrompt(terminal, ENGLISH_PROMPT)) << terminal.Text();
    terminal.Keys("-l Abc");
    terminal.Keys("Enter");
    ASSERT_TRUE(terminal.WaitForText("The CEO's name:")) << terminal.Text();
    terminal.Keys("-l Def");
    terminal.Keys("Enter");
    ASSERT_TRUE(terminal.WaitForText("Where?")) << terminal.Text();
    terminal.Keys("1");
    ASSERT_TRUE(terminal.WaitForText("Time left today:")) << terminal.Text();
    // Found a shop in Hesa without departments, then refuse the gas stop.
    terminal.Keys("1");
    ASSERT_TRUE(terminal.WaitForText("Found a shop!")) << terminal.Text();
    terminal.Keys("3");
    ASSERT_TRUE(terminal.WaitForText("So what'll it be?")) << terminal.Text();
    terminal.Keys("Enter");
    ASSERT_TRUE(terminal.WaitForText("y / n ?")) << terminal.Text();
    terminal.Keys("n");
    EXPECT_TRUE(terminal.WaitForText("        Markets:  1")) << terminal.Text();
}

TEST(GameLanguage, HelpOpensTheDocumentOfTheLanguage) {
    if (!HaveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
    struct HelpCase {
        const char* settings;
        const char* page;
    };
    const HelpCase cases[] = {
        {"LANG=en_US.UTF-8", "The goal of the game"},
        {"LANG=fi_FI.UTF-8", "Pelin tavoite"},
    };
    for (const HelpCase& c : cases) {
        TmuxTerminal terminal(80, 25, Game(c.settings));
        ASSERT_TRUE(WaitForPicture(terminal)) << terminal.Text();
        terminal.Keys("Enter Enter Enter 5");
        EXPECT_TRUE(terminal.WaitForText(c.page, 20)) << c.settings << "\n" << terminal.Text();
        EXPECT_TRUE(terminal.WaitForText("T A V A R I X")) << terminal.Text();
        terminal.Keys("Escape");
    }
}

TEST(GameLanguage, AnUnknownTavarixLanguageIsAUsageError) {
    std::string out = CaptureCommand(std::string("TAVARIX_LANGUAGE=sv '") + TAVARIX +
                                     "' --display terminal 2>&1; echo EXIT=$?");
    EXPECT_NE(out.find("tavarix: TAVARIX_LANGUAGE takes fi or en, not 'sv'"), std::string::npos)
        << out;
    EXPECT_NE(out.find("EXIT=2"), std::string::npos) << out;
    out = CaptureCommand(std::string("'") + TAVARIX + "' --language de 2>&1; echo EXIT=$?");
    EXPECT_NE(out.find("EXIT=2"), std::string::npos) << out;
    out = CaptureCommand(std::string("'") + TAVARIX + "' --help");
    EXPECT_NE(out.find("--language"), std::string::npos) << out;
    EXPECT_NE(out.find("LANGUAGE, LC_ALL, LC_MESSAGES and LANG"), std::string::npos) << out;
}

}  // namespace
