// Start-up, menu, help, credits and quit as scenarios: scripted keys through
// the test platform, whole screens compared as text.
#include "game/shell/shell.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/media/media.h"
#include "game/platform/language.h"
#include "game/platform/platform.h"
#include "game/platform/test_platform.h"
#include "game/sim/game_state.h"
#include "tests/game/shell/shell_support.h"
#include "tests/support/test_support.h"

using namespace tavarix;

namespace {

namespace fs = std::filesystem;

// One Enter for each intro picture, ZIZIO, BRIL and TAVX, so the key that follows is the first one
// the menu reads.
const std::vector<std::string> TO_MENU = {KEY_ENTER, KEY_ENTER, KEY_ENTER};

// A screen as ScreenText or PictureText gives it: the rows given, then
// empty rows up to 25.
std::string Rows(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows)
        text += row + "\n";
    // Comparisons are exact, so the padding makes a stray text on a lower row fail too. Rows({})
    // is 25 newlines, an empty screen.
    for (size_t n = rows.size(); n < 25; n++)
        text += "\n";
    return text;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    // The first list is taken by value, so shared lists such as TO_MENU stay as they are.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The picture on the screen, by the mark of its first pixels.
std::string PictureShown() {
    int mark = FramePixels()[0];
    // All 16 pixels must agree, or the frame holds no clear mark and "?" matches no picture name.
    for (int i = 1; i < MARK_PIXELS; i++) {
        if (FramePixels()[i] != mark) return "?";
    }
    // Picture n is marked n + 1, so mark 4 gives index 3, MENU. Colour 0 or one above 14 is no
    // mark and gives an empty name.
    return mark >= 1 && mark <= PICTURE_COUNT ? kPictureNames[mark - 1] : "";
}

// The rate the card plays at when the driver is asked for rate.
double CardRate(int rate) {
    // The card divides one million by 256 less its time constant, so few rates are met exactly: a
    // divisor of 91 gives about 10989 and 90 about 11111, never 11000. Tests therefore compare
    // with this rate, not the one asked for.
    return 1000000.0 / (256 - NormalTimeConstant(rate));
}

// Palette loads: ShowPicture writes the start index twice (blank, set).
long PaletteStarts() {
    long starts = 0;
    // 0x3C8 is the VGA palette's write index; the colour values go to another port and are not
    // counted. One picture drawn adds 2, counted over the port log since it was last cleared.
    for (const PortAccess& a : PortWrites())
        starts += a.port == 0x3C8;
    return starts;
}

// Each test gets good archives in a folder of its own and drives the program with scripted keys.
// RunToStop starts the platform anew and runs from StartUp; MoreToStop then goes on with the same
// platform, screen and logs. Hooks in options have to be set before the Start that is to use them.
class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // With an empty name the archives below would be written to the root folder.
        ASSERT_FALSE(folder.empty());
        // The game state is global, so what an earlier test left in it has to be cleared.
        game = GameState{};
        MakeZip(folder + "/PICDATA.BIN", PictureEntries());
        MakeZip(folder + "/WAVDATA.BIN", SoundEntries());
    }

    // The default clock is noon, 12 * 3600 seconds. The clock decides the random numbers, so a
    // test that depends on them passes its own.
    void Start(const std::vector<std::string>& keys, double clock = 43200) {
        options.folder = folder;
        options.keys = keys;
        options.clockSeconds = clock;
        // A failure the platform reports marks the test as failed without stopping it.
        options.onFailure = [](const std::string& message) { ADD_FAILURE() << message; };
        StartTestPlatform(options);
    }
    // Runs the program from its start until it reads KEY_STOP.
    void RunToStop(const std::vector<std::string>& keys, double clock = 43200) {
        Start(Join(keys, {KEY_STOP}), clock);
        ScenarioResult result = RunScenario(StartUp);
        // A program that ended by itself before KEY_STOP fails here. The assertion leaves only
        // this helper; the calling test still goes on to its own checks.
        ASSERT_EQ(result.outcome, SCENARIO_STOPPED) << result.message;
    }
    // Goes on in the menu with more keys, until KEY_STOP.
    void MoreToStop(const std::vector<std::string>& keys) {
        AddKeys(Join(keys, {KEY_STOP}));
        // MainMenu is entered afresh, not resumed where the last KEY_STOP was read: after a stop
        // at the quit question the next keys go to the menu, though QUIT is still on the screen.
        // Entering it draws nothing, so drawing counted afterwards comes from the keys.
        ScenarioResult result = RunScenario(MainMenu);
        ASSERT_EQ(result.outcome, SCENARIO_STOPPED) << result.message;
    }
    bool Exists(const std::string& name) const { return fs::exists(folder + "/" + name); }
    // A time of day whose evening has no event.
    double ClockWithoutEvent() {
        // Tries one clock after another, seeding and rolling once for each; a roll of 4 would mean
        // an event. The platform is left started without keys, so the caller has to start again
        // with the clock returned.
        for (double clock = 1000;; clock += 1) {
            Start({}, clock);
            Randomize();
            if (Dice(20) != 4) return clock;
        }
    }

    TempFolder temp{"shell_test"};
    // Initialised from temp, so it has to be declared after it.
    std::string folder = temp.path.string();
    TestPlatformOptions options;
};

TEST_F(ShellTest, StartUpUnpacksAndShowsTheIntroPicturesInOrder) {
    struct Case {
        int enters;
        const char* picture;
        std::string pictureText;
    };
    const Case cases[] = {
        {0, "ZIZIO", Rows({})},
        {1, "BRIL", Rows({"", "", "", "", "PCX-rutiinit by"})},
        {2, "TAVX", Rows({})},
        {3, "MENU", Rows({})},
    };
    for (const Case& c : cases) {
        // Each case runs from the very start, with as many Enters as pictures to pass; none leaves
        // ZIZIO up and three reach the menu.
        RunToStop(std::vector<std::string>(size_t(c.enters), KEY_ENTER));
        EXPECT_EQ(CurrentScreenMode(), MODE_PICTURE) << c.picture;
        EXPECT_EQ(PictureShown(), c.picture);
        EXPECT_EQ(PictureText(), c.pictureText) << c.picture;
        // The second set of messages stays in the text memory under the pictures.
        EXPECT_EQ(ScreenText(), Rows({"Puran Tavarixin äänidataa tiedostosta WAVDATA.BIN.",
                                      "Odota...", "Tiedostot purettu!"}));
        // Still one block at the menu: the intro sound is not played again for later pictures. Its
        // 300 bytes are ZS.WAV without the 44-byte header.
        ASSERT_EQ(CardBlocks().size(), 1u) << c.picture;
        EXPECT_DOUBLE_EQ(CardBlocks()[0].rate, CardRate(11000));
        EXPECT_EQ(CardBlocks()[0].bytes, 300);
        // No Enter means no retrace waited for, and three mean 189.
        EXPECT_EQ(RetraceCount(), 63 * c.enters) << "one fade after each intro picture";
    }
    // Files from both archives, some for pictures and sounds not used yet: all is unpacked at the
    // start, not when first needed.
    for (const char* name : {"MENU.KUV", "GBYE.PAL", "ZS.WAV", "G-OVER.WAV"})
        EXPECT_TRUE(Exists(name)) << name;
}

TEST_F(ShellTest, ABadArchiveEndsTheProgramNamingTheArchiveAndTheFault) {
    // spoil damages one archive of a good folder; says lists the parts the message must contain
    // besides the archive's name, and screen the rows left in the text memory.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> spoil;
        const char* archive;
        std::vector<std::string> says;
        std::vector<std::string> screen;
    };
    const std::vector<std::string> pictureMessages = {
        "Puran Tavarixin grafiikkadataa tiedostosta PICDATA.BIN.", "Odota..."};
    // The picture messages are not expected above these: the screen holds only the set for the
    // archive being unpacked.
    const std::vector<std::string> soundMessages = {
        "Puran Tavarixin äänidataa tiedostosta WAVDATA.BIN.", "Odota..."};
    const Case cases[] = {
        {"missing",
         [](const std::string& f) { fs::remove(f + "/PICDATA.BIN"); },
         "PICDATA.BIN",
         {"Archive not found"},
         pictureMessages},
        {"not a ZIP",
         [](const std::string& f) { std::ofstream(f + "/WAVDATA.BIN") << "RIFF"; },
         "WAVDATA.BIN",
         {"not a readable ZIP archive"},
         soundMessages},
        {"a path",
         [](const std::string& f) {
             // Unpacked as named, this entry would land in the folder above the data folder; the
             // check after the run looks for it there.
             MakeZip(f + "/PICDATA.BIN", {{"../MENU.KUV", "x"}});
         },
         "PICDATA.BIN",
         {"\"../MENU.KUV\"", "not a plain file name"},
         pictureMessages},
        {"too big",
         [](const std::string& f) {
             // One byte over the limit of 8 MiB, 8388609 in all.
             MakeZip(f + "/WAVDATA.BIN", {{"ZS.WAV", std::string(8 * 1024 * 1024 + 1, 'x')}});
         },
         "WAVDATA.BIN",
         {"\"ZS.WAV\"", "more than 8 MiB"},
         soundMessages},
    };
    for (const Case& c : cases) {
        // Called again by hand for each case, to write both archives anew over the one the last
        // case spoiled; the TearDown at the end of the loop pairs with it.
        SetUp();
        c.spoil(folder);
        Start({});
        // Run directly, as RunToStop would take the expected end of the program for a failure.
        ScenarioResult result = RunScenario(StartUp);
        EXPECT_EQ(result.outcome, SCENARIO_ENDED) << c.what;
        EXPECT_EQ(result.status, 1) << c.what;
        EXPECT_NE(result.message.find(c.archive), std::string::npos)
            << c.what << ": " << result.message;
        for (const std::string& part : c.says)
            EXPECT_NE(result.message.find(part), std::string::npos)
                << c.what << ": " << result.message;
        EXPECT_EQ(ScreenText(), Rows(c.screen)) << c.what << ": no \"Tiedostot purettu!\"";
        EXPECT_FALSE(fs::exists(fs::path(folder).parent_path() / "MENU.KUV"));
        TearDown();
    }
}

TEST_F(ShellTest, MenuIgnoresEveryOtherKeyAndDrawsNothing) {
    RunToStop(TO_MENU);
    ClearPortLog();
    // Taken once the menu is up, so that only drawing caused by the keys below would change it.
    long presents = PresentCount();
    // The extended keys carry the codes of arrows and a function key; the one with K must not be
    // taken for the letter.
    MoreToStop({"2", "3", "0", "9", "a", "K", " ", KEY_ENTER, KEY_BACKSPACE, ExtendedKey('H'),
                ExtendedKey(';'), ExtendedKey('K')});
    EXPECT_TRUE(PortWrites().empty());
    EXPECT_EQ(PresentCount(), presents);
    EXPECT_EQ(PictureShown(), "MENU");
    EXPECT_TRUE(ProgramRuns().empty());
}

TEST_F(ShellTest, HelpRunsTheReaderInTheTextModeAsOftenAsAsked) {
    std::vector<ScreenMode> modes;
    int runs = 0;
    // The second run cannot start the reader; the menu comes back all the same.
    options.runProgram = [&](const std::vector<std::string>&, const std::string&) {
        modes.push_back(CurrentScreenMode());
        // Counts first and then compares, so runs 1 and 3 succeed and only run 2 fails.
        return ++runs != 2;
    };
    RunToStop(TO_MENU);
    ClearPortLog();
    MoreToStop({"5", "5", "5"});
    ASSERT_EQ(ProgramRuns().size(), 3u);
    for (const ProgramRun& run : ProgramRuns()) {
        ASSERT_EQ(run.argv.size(), 4u);
        EXPECT_EQ(fs::path(run.argv[0]).filename(), "quilview");
        // What stands between the reader's name and the document must be the display arguments,
        // here two.
        EXPECT_EQ(std::vector<std::string>(run.argv.begin() + 1, run.argv.end() - 1),
                  DisplayArguments());
        EXPECT_EQ(run.argv.back(), "tavx.qvd");
        EXPECT_EQ(run.workingFolder, DataFolder());
    }
    EXPECT_EQ(modes, std::vector<ScreenMode>(3, MODE_TEXT));
    EXPECT_EQ(CurrentScreenMode(), MODE_PICTURE);
    EXPECT_EQ(PictureShown(), "MENU");
    // Two index writes for each of three redraws, the one after the failed run included.
    EXPECT_EQ(PaletteStarts(), 3 * 2) << "MENU drawn again after each run";
}

TEST_F(ShellTest, CreditsShowSevenCaptionsCentredInColoursOneToSix) {
    struct Shown {
        std::string text;
        int color;
    };
    std::vector<Shown> shown;
    options.onRetrace = [&] {
        std::string text = PictureText();
        // Retraces come many times for one caption, so an empty screen and a repeat of the last
        // text are skipped. Only neighbours are compared: the second Zizio still counts, as
        // another caption stands between.
        if (text == Rows({}) || (!shown.empty() && shown.back().text == text)) return;
        int color = 0;
        // Takes the colour of the first character on row 15. It stays 0 if none is found, which
        // the range check below rejects.
        for (int column = 1; column <= 40 && color == 0; column++)
            color = PictureCellAt(15, column).character != 0 ? PictureCellAt(15, column).color : 0;
        shown.push_back({text, color});
    };
    RunToStop(TO_MENU);
    // Drops what the hook caught during the intro, such as the text on BRIL.
    shown.clear();
    MoreToStop({"4"});
    const std::string expected[] = {
        std::string(13, ' ') + "Peli-idea",   std::string(15, ' ') + "Zizio",
        std::string(13, ' ') + "Suunnittelu", std::string(15, ' ') + "Zizio",
        std::string(16, ' ') + "Bril",        std::string(15, ' ') + "Koodaus",
        std::string(16, ' ') + "Bril",
    };
    ASSERT_EQ(shown.size(), 7u);
    for (int i = 0; i < 7; i++) {
        // Fourteen empty rows put the caption on row 15.
        std::vector<std::string> rows(14, "");
        rows.push_back(expected[i]);
        EXPECT_EQ(shown[size_t(i)].text, Rows(rows)) << "caption " << i + 1;
        EXPECT_GE(shown[size_t(i)].color, 1) << "caption " << i + 1;
        EXPECT_LE(shown[size_t(i)].color, 6) << "caption " << i + 1;
    }
    // One pause for each caption and none elsewhere, the intro included.
    EXPECT_EQ(Pauses(), std::vector<int>(7, 1200));
    EXPECT_EQ(PictureShown(), "MENU");
}

TEST_F(ShellTest, CaptionColumnRoundsHalvesToEven) {
    // Each pair is a length and its column, 19 less half the length. Length 9 gives 14.5 and goes
    // down to 14, while 7 gives 15.5 and goes up to 16; plain rounding up or down would fail one
    // of them.
    const int columns[][2] = {{9, 14}, {7, 16}, {11, 14}, {5, 16},
                              {4, 17}, {1, 18}, {3, 18},  {0, 19}};
    for (const auto& c : columns)
        EXPECT_EQ(CaptionColumn(c[0]), c[1]) << "length " << c[0];
}

TEST_F(ShellTest, CaptionColourIsAlwaysOneToSixOnTheDefaultPalette) {
    Start({});
    SetScreenMode(MODE_PICTURE);
    const std::vector<uint8_t> standard = Palette();
    std::set<int> colors;
    // A hundred clocks, 1000 to 1297, each giving its own seed.
    for (double clock = 1000; clock < 1300; clock += 3) {
        Start({}, clock);
        SetScreenMode(MODE_PICTURE);
        // Fades first, so that the palette check below tests what ShowCaption sets and not what
        // the mode change left.
        FadeToBlack();
        ShowCaption("Koodaus");
        // Column 16 holds the first letter of a caption of seven.
        int color = PictureCellAt(15, 16).color;
        EXPECT_GE(color, 1) << "clock " << clock;
        EXPECT_LE(color, 6) << "clock " << clock;
        colors.insert(color);
        EXPECT_EQ(Palette(), standard) << "clock " << clock;
    }
    EXPECT_EQ(colors.size(), 6u) << "every colour of 1 to 6 comes up";
}

TEST_F(ShellTest, QuitQuestionTakesOnlyKAndE) {
    RunToStop(TO_MENU);
    ClearPortLog();
    // Only the Esc has an effect. Neither the extended K nor the extended E may count as an
    // answer.
    MoreToStop({KEY_ESC, "x", "1", KEY_ENTER, "j", ExtendedKey('K'), ExtendedKey('E')});
    EXPECT_EQ(PictureShown(), "QUIT");
    EXPECT_EQ(PaletteStarts(), 2) << "the question is drawn once";

    for (std::string no : {"e", "E"}) {
        ClearPortLog();
        MoreToStop({KEY_ESC, no});
        EXPECT_EQ(PictureShown(), "MENU") << no;
        // Two drawings of two index writes each.
        EXPECT_EQ(PaletteStarts(), 4) << "QUIT, then MENU again after " << no;
        MoreToStop({KEY_ESC});
        EXPECT_EQ(PictureShown(), "QUIT") << "the menu goes on after " << no;
    }
}

TEST_F(ShellTest, ConfirmedQuitSaysGoodbyeAndDeletesTheUnpackedFiles) {
    for (std::string yes : {"k", "K"}) {
        // A file that came from no archive, to show that the clean-up deletes only what was
        // unpacked.
        std::ofstream(folder + "/NOTES.TXT") << "mine";
        RunToStop(Join(TO_MENU, {KEY_ESC, yes}));
        EXPECT_EQ(PictureShown(), "GBYE") << yes;
        // The intro sound and then the farewell, whose 200 bytes tell GBYE.WAV from the others.
        ASSERT_EQ(CardBlocks().size(), 2u);
        EXPECT_DOUBLE_EQ(CardBlocks()[1].rate, CardRate(17000));
        EXPECT_EQ(CardBlocks()[1].bytes, 200);

        // The same way again, now to the real end: x must not close the farewell, and Enter does.
        Start(Join(TO_MENU, {KEY_ESC, yes, "x", KEY_ENTER}));
        ScenarioResult result = RunScenario(StartUp);
        EXPECT_EQ(result.outcome, SCENARIO_ENDED) << yes;
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(CurrentScreenMode(), MODE_TEXT);
        for (const char* gone : {"MENU.KUV", "ZIZIO.PAL", "GBYE.WAV", "G-OVER.KUV"})
            EXPECT_FALSE(Exists(gone)) << gone;
        for (const char* kept : {"PICDATA.BIN", "WAVDATA.BIN", "NOTES.TXT"})
            EXPECT_TRUE(Exists(kept)) << kept;
    }
}

TEST_F(ShellTest, AGameEndedByEscOrGameOverReturnsToTheMenuPicture) {
    // A day without an event, so that only the game's end follows the day.
    double clock = ClockWithoutEvent();
    struct Case {
        const char* what;
        std::vector<std::string> day;
    };
    // Two bare markets take all the money; the evening's cost then ends it.
    const Case cases[] = {
        {"Esc", {KEY_ESC}},
        {"game over", {"1", "1", KEY_ENTER, "e", "1", "2", KEY_ENTER, "e", KEY_ENTER, KEY_ENTER}},
    };
    for (const Case& c : cases) {
        // Each case starts from a new state, not from what the last game left.
        game = GameState{};
        std::vector<std::string> names = Join(TypeKeys("Ketju"), {KEY_ENTER});
        names = Join(names, Join(TypeKeys("Pomo"), {KEY_ENTER, "1"}));
        // Three Enters to the menu, 1 for a new game, the two names and the 1 after them, then the
        // day's keys.
        RunToStop(Join(Join(TO_MENU, {"1"}), Join(names, c.day)), clock);
        EXPECT_EQ(CurrentScreenMode(), MODE_PICTURE) << c.what;
        EXPECT_EQ(PictureShown(), "MENU") << c.what;
        EXPECT_EQ(game.day, 0) << c.what;
        // In the game-over case the money had been spent, so the full sum shows that the state was
        // set back.
        EXPECT_EQ(game.money, 200000) << c.what;

        MoreToStop({"1"});
        EXPECT_EQ(CurrentScreenMode(), MODE_TEXT) << c.what << ": a second game opens";
        EXPECT_NE(ScreenText().find("Keksi supermarketketjullesi nimi:"), std::string::npos)
            << c.what;
    }
}

// The same program in English, with the catalogue the build makes.
class EnglishShellTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        std::string error;
        // The base set-up comes first; a catalogue that cannot be loaded stops the test here,
        // before it compares English text.
        ASSERT_TRUE(SetLanguage(LANGUAGE_EN, TAVX_BUILD_DIR "/game/shell", &error)) << error;
    }
    void TearDown() override {
        std::string ignored;
        // The language outlives the test, so Finnish is put back for the tests that run after this
        // one.
        SetLanguage(LANGUAGE_FI, "", &ignored);
        ShellTest::TearDown();
    }
};

TEST_F(EnglishShellTest, StartUpMenuHelpAndCreditsInEnglish) {
    RunToStop({KEY_ENTER});
    EXPECT_EQ(PictureShown(), "BRIL-EN");
    EXPECT_EQ(PictureText(), Rows({"", "", "", "", "PCX routines by"}));
    EXPECT_EQ(ScreenText(), Rows({"Unpacking Tavarix's sound data from WAVDATA.BIN.", "Wait...",
                                  "Files unpacked!"}));
    RunToStop(TO_MENU);
    EXPECT_EQ(PictureShown(), "MENU-EN");
    MoreToStop({"5"});
    ASSERT_EQ(ProgramRuns().size(), 1u);
    EXPECT_EQ(ProgramRuns()[0].argv.back(), "tavx-en.qvd");
    EXPECT_EQ(PictureShown(), "MENU-EN");

    // Row 15 of the picture grid each time a caption stands there.
    std::vector<std::string> captions;
    // Set only now, so it works from the next start on. It needs no clearing after the intro, as
    // BRIL's text stands on row 5 and this looks at row 15 alone.
    options.onRetrace = [&] {
        std::string text = PictureText();
        size_t at = 0;
        // Steps past 14 line ends, which leaves the position at the start of row 15.
        for (int row = 1; row < 15; row++)
            at = text.find('\n', at) + 1;
        std::string caption = text.substr(at, text.find('\n', at) - at);
        if (!caption.empty() && (captions.empty() || captions.back() != caption))
            captions.push_back(caption);
    };
    RunToStop(Join(TO_MENU, {"4"}));
    EXPECT_EQ(captions, (std::vector<std::string>{
                            std::string(13, ' ') + "Game idea", std::string(15, ' ') + "Zizio",
                            std::string(15, ' ') + "Design", std::string(15, ' ') + "Zizio",
                            std::string(16, ' ') + "Bril", std::string(15, ' ') + "Coding",
                            std::string(16, ' ') + "Bril"}));
}

TEST_F(EnglishShellTest, QuitQuestionTakesYAndNBesidesKAndE) {
    RunToStop(TO_MENU);
    MoreToStop({KEY_ESC});
    EXPECT_EQ(PictureShown(), "QUIT-EN");
    for (std::string no : {"n", "N", "e", "E"}) {
        // Each round enters the menu anew, and the x shows that a wrong key leaves the question
        // open.
        MoreToStop({KEY_ESC, "x", no});
        EXPECT_EQ(PictureShown(), "MENU-EN") << no;
    }
    for (std::string yes : {"y", "Y", "k", "K"}) {
        // A yes leaves the menu for the farewell, so each of these needs a whole new run.
        RunToStop(Join(TO_MENU, {KEY_ESC, yes}));
        EXPECT_EQ(PictureShown(), "GBYE-EN") << yes;
    }
}

TEST_F(EnglishShellTest, GameOverShowsTheEnglishPicture) {
    double clock = ClockWithoutEvent();
    std::vector<std::string> names = Join(TypeKeys("Chain"), {KEY_ENTER});
    names = Join(names, Join(TypeKeys("Boss"), {KEY_ENTER, "1"}));
    // Two bare markets, both gas stops refused with n, then the evening.
    std::vector<std::string> day = {"1", "1", KEY_ENTER, "n", "1", "2", KEY_ENTER, "n", KEY_ENTER};
    // The day has one Enter fewer than the Finnish game-over case, so the run stops while the
    // picture is still up instead of returning to the menu.
    RunToStop(Join(Join(TO_MENU, {"1"}), Join(names, day)), clock);
    EXPECT_EQ(PictureShown(), "G-OVER-EN");
}

TEST_F(EnglishShellTest, DataWithoutEnglishPicturesShowsTheFinnishOnes) {
    ArchiveEntries finnish;
    // The dot ties the match to the end of the name, before the extension: QUIT-EN.KUV goes and
    // G-OVER.KUV stays.
    for (const auto& entry : PictureEntries())
        if (entry.first.find("-EN.") == std::string::npos) finnish.push_back(entry);
    // Replaces the full archive from SetUp. The language stays English, so only the missing
    // picture can bring up the Finnish one.
    MakeZip(folder + "/PICDATA.BIN", finnish);
    RunToStop(Join(TO_MENU, {KEY_ESC}));
    EXPECT_EQ(PictureShown(), "QUIT");
}

}  // namespace
