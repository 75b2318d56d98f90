// The name editor, the headquarters screen and the main screen's labels,
// driven by scripted keys and compared as whole screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/platform/platform.h"
#include "game/platform/test_platform.h"
#include "game/sim/game_state.h"
#include "tests/game/sim/features_support.h"

using namespace tavarix;

namespace {

const char* const CHAIN_PROMPT = "Keksi supermarketketjullesi nimi:";
const std::string BOX_TOP = "╔════════════════════════════════════════╗";
const std::string BOX_BOTTOM = "╚════════════════════════════════════════╝";

// The name entry screen with row 13's inner 40 cells as given.
std::string NameScreen(const std::string& inner, const std::string& prompt = CHAIN_PROMPT) {
    // Nine blank rows put the prompt on row 10 and the box on rows 12 to 14. The frame starts in
    // column 20, so the 40 inner cells are columns 21 to 60.
    std::vector<std::string> rows(9, "");
    rows.push_back(std::string(24, ' ') + prompt);
    rows.push_back("");
    rows.push_back(std::string(19, ' ') + BOX_TOP);
    rows.push_back(std::string(19, ' ') + "║" + inner + "║");
    rows.push_back(std::string(19, ' ') + BOX_BOTTOM);
    return Screen(rows);
}

// Lays out typed text, cursor mark and padding. The text must be ASCII, because size() counts
// bytes and is taken as cells; the mark is three bytes in UTF-8 and is therefore counted by hand
// as one cell. Text and mark may take at most 40 cells together, or the unsigned subtraction
// wraps.
std::string Inner(const std::string& text, bool mark = true) {
    std::string inner = text + (mark ? "█" : "");
    size_t cells = text.size() + (mark ? 1 : 0);
    return inner + std::string(40 - cells, ' ');
}

std::vector<std::string> Keys(std::vector<std::string> first,
                              const std::vector<std::string>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

class NewGameTest : public SimScenario {
  protected:
    // Runs the chain's name entry from the picture mode, as the menu leaves it.
    ScenarioResult EnterChainName(const std::vector<std::string>& keys) {
        Start(keys);
        // With the picture mode on beforehand, a text mode found at the stop must have been set by
        // EnterName itself.
        SetScreenMode(MODE_PICTURE);
        // The result is handed back unchecked, since the tests expect different ends: stopped at
        // KEY_STOP, returned after Enter, or ended by Esc.
        return RunScenario([this] { EnterName(CHAIN_PROMPT, &name, true); });
    }
    // A value none of the tests types, which tells an untouched name from an emptied one.
    std::string name = "old";
};

TEST_F(NewGameTest, NameBoxIsDrawnInTheTextModeWithThePromptInRed) {
    ASSERT_EQ(EnterChainName({KEY_STOP}).outcome, SCENARIO_STOPPED);
    EXPECT_EQ(CurrentScreenMode(), MODE_TEXT);
    EXPECT_EQ(ScreenText(), NameScreen(Inner("")));
    EXPECT_EQ(ScreenAttribute(10, 25), 4);
    EXPECT_EQ(ScreenAttribute(12, 20), 7);
    EXPECT_EQ(ScreenAttribute(13, 21), 7);
}

TEST_F(NewGameTest, ThirtyNineCharactersFillTheBoxAndAFortiethIsIgnored) {
    // 39 letters and the mark fill the 40 cells, with the mark in column 21 + 39 = 60. The b must
    // be missing from the screen and from the stored name.
    std::vector<std::string> typed(39, "a");
    ASSERT_EQ(EnterChainName(Keys(typed, {"b", KEY_STOP})).outcome, SCENARIO_STOPPED);
    EXPECT_EQ(ScreenText(), NameScreen(std::string(39, 'a') + "█"));
    EXPECT_EQ(ScreenCharacter(13, 60), 0xDB);

    // Backspace after a full text leaves no mark behind in column 60.
    ASSERT_EQ(EnterChainName(Keys(typed, {KEY_BACKSPACE, KEY_STOP})).outcome, SCENARIO_STOPPED);
    EXPECT_EQ(ScreenText(), NameScreen(Inner(std::string(38, 'a'))));

    ASSERT_EQ(EnterChainName(Keys(typed, {"b", KEY_ENTER})).outcome, SCENARIO_RETURNED);
    EXPECT_EQ(name, std::string(39, 'a'));
}

TEST_F(NewGameTest, BackspaceOnAnEmptyTextChangesNothing) {
    ASSERT_EQ(EnterChainName({KEY_BACKSPACE, KEY_BACKSPACE, KEY_STOP}).outcome, SCENARIO_STOPPED);
    EXPECT_EQ(ScreenText(), NameScreen(Inner("")));
    ASSERT_EQ(EnterChainName({"x", "y", KEY_BACKSPACE, KEY_STOP}).outcome, SCENARIO_STOPPED);
    EXPECT_EQ(ScreenText(), NameScreen(Inner("x")));
}

// What each key does to the text typed so far.
TEST_F(NewGameTest, KeysAreAppendedOrIgnoredAsTheEditorDefines) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        std::string stored;
    };
    std::vector<std::string> editing;
    // Each letter becomes the second character of an extended key. The editor must drop these keys
    // whole, while an extended key it doesn't list is stored like text.
    for (char scan : std::string("PHMKRGISOQ"))
        editing.push_back(ExtendedKey(scan));
    const std::string f1 = ExtendedKey(';');
    const Case cases[] = {
        {"Enter at once", {KEY_ENTER}, ""},
        {"Tab", {"a", KEY_TAB, "b", KEY_ENTER}, "ab"},
        {"cursor and page keys", Keys(Keys({"a"}, editing), {"b", KEY_ENTER}), "ab"},
        {"unlisted extended key", {"a", f1, KEY_ENTER}, "a" + f1},
        {"control character", {"a", "\x01", KEY_ENTER}, "a\x01"},
        {"code page 437 letter", Keys(TypeKeys("Äö"), {KEY_ENTER}), std::string("Äö"_cp437)},
        // Kept: a two-character key at 38 characters makes a 40-character text.
        {"extended key at 38", Keys(std::vector<std::string>(38, "z"), {f1, KEY_ENTER}),
         std::string(38, 'z') + f1},
    };
    // The length limit looks at the text before the key is added: at 38 characters a two-character
    // key still goes in, at 39 not even a letter does. The first case also shows that Enter at
    // once replaces the old name with an empty one.
    for (const Case& c : cases) {
        ScenarioResult result = EnterChainName(c.keys);
        EXPECT_EQ(result.outcome, SCENARIO_RETURNED) << c.what << ": " << result.message;
        EXPECT_EQ(name, c.stored) << c.what;
    }
}

TEST_F(NewGameTest, EscClearsTheScreenAndEndsTheProgram) {
    // The b after Esc is there to be left unread. The name keeps its starting value, so typed text
    // doesn't reach it before Enter.
    ScenarioResult result = EnterChainName({"a", KEY_ESC, "b"});
    EXPECT_EQ(result.outcome, SCENARIO_ENDED);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(ScreenText(), Screen({}));
    EXPECT_EQ(name, "old");
}

TEST_F(NewGameTest, HeadquartersScreenReturnsOnAnyKey) {
    std::vector<std::string> rows = {"Perusta päämaja!", "", "Mihin?", ""};
    rows.insert(rows.end(), kTownRows.begin(), kTownRows.end());
    const std::string expected = Screen(rows);
    // The first element is spelled as std::string because a braced list in a range-for needs one
    // element type. The screen is still up after the return, so clearing it is left to whatever
    // comes next.
    for (const std::string& key : {std::string("3"), KEY_ESC, KEY_ENTER, ExtendedKey('H')}) {
        Start({key});
        RunToEnd(ChooseHeadquarters);
        EXPECT_EQ(ScreenText(), expected);
        EXPECT_EQ(ScreenAttribute(1, 1), 2);
        EXPECT_EQ(ScreenAttribute(5, 1), 14);
    }
}

TEST_F(NewGameTest, NewGameAsksBothNamesAndDrawsTheLabels) {
    Start(Keys(TypeKeys("Ketju"), {KEY_ENTER, KEY_STOP}));
    RunToStop(NewGame);
    EXPECT_EQ(ScreenText(), NameScreen(Inner(""), "Pääjohtajan nimi:"));

    // The last x answers the headquarters screen, which stands between the two names and the main
    // screen. The expected values are empty because NewGame draws the labels alone.
    Start(Keys(Keys(TypeKeys("Ketju"), {KEY_ENTER}), Keys(TypeKeys("Pomo"), {KEY_ENTER, "x"})));
    RunToEnd(NewGame);
    EXPECT_EQ(game.companyName, "Ketju");
    EXPECT_EQ(game.ceoName, "Pomo");
    EXPECT_EQ(ScreenText(), Screen(MainScreenRows("", "", "", "", "")));
    EXPECT_EQ(ScreenAttribute(4, 1), 14);
    EXPECT_EQ(ScreenAttribute(12, 1), 7);
    EXPECT_EQ(ScreenAttribute(17, 2), 7);
}

}  // namespace
