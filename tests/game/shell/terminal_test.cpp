// The real tavarix in tmux, as a player in a terminal sees it: the text
// printed over pictures read as characters at their places, an evening's
// question answered, and the too-small message, which takes no keys.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/support/tmux_terminal.h"

namespace {

const char* const TAVARIX = TAVX_BUILD_DIR "/game/shell/tavarix";

// The game at a frozen time of day, which fixes its random draws.
std::string Game(int clock) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY TERM=xterm-256color TAVARIX_CLOCK=" +
           std::to_string(clock) + " '" + TAVARIX + "' --display terminal --audio none";
}

bool HasHalfBlocks(const std::string& screen) {
    return screen.find("▀") != std::string::npos || screen.find("▄") != std::string::npos;
}

// Whether row `row` of the screen holds `text` from column `column` on
// (columns counted in characters).
bool TextAt(const TmuxTerminal& terminal, int row, int column, const std::string& text) {
    std::vector<std::string> lines = terminal.Lines();
    if (row >= int(lines.size())) return false;
    const std::string& line = lines[row];
    size_t at = 0;
    for (int c = 0; c < column && at < line.size(); ++c) {
        do {
            ++at;
        } while (at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80);
    }
    return line.compare(at, text.size(), text) == 0;
}

// Waits for a picture other than `before` to stand still (a fade is over),
// and returns it.
std::string NextStillPicture(const TmuxTerminal& terminal, const std::string& before) {
    std::string last;
    auto since = std::chrono::steady_clock::now();
    terminal.WaitFor(
        [&](const std::string& screen) {
            auto now = std::chrono::steady_clock::now();
            if (screen != last) {
                last = screen;
                since = now;
                return false;
            }
            return screen != before && HasHalfBlocks(screen) &&
                   now - since > std::chrono::milliseconds(700);
        },
        15);
    return last;
}

// From the start to the main menu: three pictures, each left with Enter;
// returns the menu's screen.
std::string ToMenu(const TmuxTerminal& terminal) {
    std::string zizio = NextStillPicture(terminal, "");
    terminal.Keys("Enter");
    std::string bril = NextStillPicture(terminal, zizio);
    EXPECT_NE(bril.find("PCX-rutiinit by"), std::string::npos) << bril;
    terminal.Keys("Enter");
    std::string tavx = NextStillPicture(terminal, bril);
    terminal.Keys("Enter");
    return NextStillPicture(terminal, tavx);
}

// From the menu to the first day's screen with its headquarters founded.
void ToFirstDay(const TmuxTerminal& terminal) {
    terminal.Keys("1");
    ASSERT_TRUE(terminal.WaitForText("Keksi supermarketketjullesi nimi:")) << terminal.Text();
    terminal.Keys("-l Abc");
    terminal.Keys("Enter");
    ASSERT_TRUE(terminal.WaitForText("Pääjohtajan nimi:")) << terminal.Text();
    terminal.Keys("-l Def");
    terminal.Keys("Enter");
    ASSERT_TRUE(terminal.WaitForText("Mihin?")) << terminal.Text();
    terminal.Keys("1");
    ASSERT_TRUE(terminal.WaitForText("Aikaa jäljellä tänä päivänä")) << terminal.Text();
}

TEST(GameTerminal, CaptionsOverPicturesAreTextWhereTheyLie) {
    if (!HaveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
    TmuxTerminal terminal(80, 25, Game(36000));
    std::string zizio = NextStillPicture(terminal, "");
    terminal.Keys("Enter");
    // Printed at row 5, column 1 of the 40x25 grid: the picture is 66
    // columns wide from column 7.
    ASSERT_TRUE(terminal.WaitFor([&](const std::string&) {
        return TextAt(terminal, 4, 7, "PCX-rutiinit by");
    })) << terminal.Text();
    std::string bril = NextStillPicture(terminal, zizio);
    terminal.Keys("Enter");
    std::string tavx = NextStillPicture(terminal, bril);
    terminal.Keys("Enter");
    NextStillPicture(terminal, tavx);
    // The credits: each caption centred on row 15 of the grid, in turn.
    terminal.Keys("4");
    struct Caption {
        const char* text;
        int column;
    };
    // Caption column c (from 1) of the grid lands on 7 + (c - 1) * 66 / 40.
    const Caption captions[] = {{"Peli-idea", 28}, {"Zizio", 31}, {"Suunnittelu", 28},
                                {"Zizio", 31},     {"Bril", 33},  {"Koodaus", 31},
                                {"Bril", 33}};
    for (const Caption& caption : captions) {
        EXPECT_TRUE(terminal.WaitFor([&](const std::string&) {
            return TextAt(terminal, 14, caption.column, caption.text);
        })) << caption.text
            << "\n"
            << terminal.Text();
        // Gone (faded out) before the next, so a repeated name counts anew.
        EXPECT_TRUE(terminal.WaitFor([&](const std::string& screen) {
            return screen.find(caption.text) == std::string::npos;
        })) << caption.text
            << "\n"
            << terminal.Text();
    }
}

TEST(GameTerminal, EveningEventAfterEscIsReadAndAnsweredOnTwentyFourRows) {
    if (!HaveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
    // At this time of day the evening after Esc brings the takeover offer.
    // On 80x24 the picture is 64 columns wide from column 8.
    TmuxTerminal terminal(80, 24, Game(30170));
    ToMenu(terminal);
    ToFirstDay(terminal);
    // The game's 25 rows on 24: the bottom row with the keys is kept.
    EXPECT_TRUE(terminal.WaitForText("Enter    siirry seuraavaan päivään")) << terminal.Text();
    terminal.Keys("Escape");
    ASSERT_TRUE(terminal.WaitForText("Suostutko kauppaan (k/e)?")) << terminal.Text();
    EXPECT_TRUE(TextAt(terminal, 0, 8, "Kilpaileva yhtiö Oy Stinx Ab haluaa osta"))
        << terminal.Text();
    EXPECT_TRUE(TextAt(terminal, 1, 8, "a yhtiösi.")) << terminal.Text();
    EXPECT_TRUE(TextAt(terminal, 2, 8, "Yhtiö ostaisi yhtiösi 100 markalla.")) << terminal.Text();
    EXPECT_TRUE(TextAt(terminal, 3, 8, "Suostutko kauppaan (k/e)?")) << terminal.Text();
    // Declined: the other company's boss has the last word.
    terminal.Keys("e");
    EXPECT_TRUE(terminal.WaitForText("- No ainakin kannatti yrittää, kilpailev"))
        << terminal.Text();
    EXPECT_TRUE(TextAt(terminal, 5, 8, "an yhtiön pomo sanoo.")) << terminal.Text();
}

TEST(GameTerminal, TooSmallTerminalTakesNoKeysAndComesBackWhole) {
    if (!HaveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
    // The game ends by the SIGINT itself, so the shell, which Ctrl+C also
    // reaches, needs a trap to live on and say the status.
    TmuxTerminal terminal(80, 25, "trap : INT; " + Game(36000));
    std::string menu = ToMenu(terminal);
    struct Size {
        int columns, rows;
        const char* message;
    };
    const Size sizes[] = {
        {70, 25, "This terminal is 70 columns wide; the screen needs 80. Please widen it."},
        {80, 23, "This terminal is 23 rows tall; the screen needs 24. Please make it taller."},
    };
    for (const Size& size : sizes) {
        terminal.Resize(size.columns, size.rows);
        ASSERT_TRUE(terminal.WaitFor([&](const std::string& screen) {
            std::string flat;
            for (char c : screen)
                flat += c == '\n' ? ' ' : c;
            std::string squeezed;
            for (char c : flat)
                if (!(c == ' ' && !squeezed.empty() && squeezed.back() == ' ')) squeezed += c;
            return squeezed.find(size.message) != std::string::npos;
        })) << terminal.Text();
        // Typed blind: "1" would start a game, "4" the credits.
        terminal.Keys("1 4");
        terminal.Resize(80, 25);
        // Back whole and still the menu.
        EXPECT_TRUE(terminal.WaitFor([&](const std::string& screen) { return screen == menu; }))
            << terminal.Text();
    }
    // Keys count again once the screen is back.
    terminal.Keys("1");
    EXPECT_TRUE(terminal.WaitForText("Keksi supermarketketjullesi nimi:")) << terminal.Text();
    // Ctrl+C at the message still ends the game, the terminal given back.
    terminal.Resize(60, 25);
    ASSERT_TRUE(terminal.WaitForText("Please widen it.")) << terminal.Text();
    terminal.Keys("C-c");
    EXPECT_TRUE(terminal.WaitForText("EXIT=130")) << terminal.Text();
    EXPECT_EQ(terminal.Tmux("display -p '#{alternate_on}#{cursor_flag}'"), "01\n");
}

TEST(GameTerminal, HelpAndQuitLeaveTheTerminalAsItWas) {
    if (!HaveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
    TmuxTerminal terminal(80, 25,
                          "S=$(stty -g); echo before the game; " + Game(36000) +
                              "; echo EXIT=$?; [ \"$S\" = \"$(stty -g)\" ] && echo same settings");
    std::string menu = ToMenu(terminal);
    terminal.Keys("5");
    ASSERT_TRUE(terminal.WaitForText("T A V A R I X")) << terminal.Text();
    terminal.Keys("Escape");
    ASSERT_TRUE(terminal.WaitFor([&](const std::string& screen) { return screen == menu; }))
        << terminal.Text();
    terminal.Keys("Escape");
    std::string quit = NextStillPicture(terminal, menu);
    terminal.Keys("k");
    NextStillPicture(terminal, quit);
    terminal.Keys("Enter");
    ASSERT_TRUE(terminal.WaitForText("same settings")) << terminal.Text();
    // Neither the reader's start-up nor its farewell is left behind.
    std::string left;
    for (const std::string& line : terminal.Lines())
        if (!line.empty()) left += line + "\n";
    EXPECT_EQ(left, "before the game\nEXIT=0\nsame settings\nEXIT=0\n");  // the last: tmux_terminal
    EXPECT_EQ(terminal.Tmux("display -p '#{alternate_on}#{cursor_flag}'"), "01\n");
}

}  // namespace
