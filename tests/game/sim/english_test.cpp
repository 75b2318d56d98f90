// The game in English with the built catalogue: whole screens at the places
// of the Finnish ones, both sets of yes/no keys, and every translation
// within the room of its Finnish text.
#include <gtest/gtest.h>

#include "game/platform/language.h"
#include "game/sim/features.h"
#include "host/cp437.h"
#include "tests/game/sim/features_support.h"

using namespace tavarix;

namespace {

// Runs game functions with the English catalogue loaded and compares whole text screens with
// expected rows. The fixture switches the language on before each of its tests and back to Finnish
// afterwards. A test sets the shared game state, hands Start a script of keys and runs one
// function: a script that ends in KEY_STOP holds the run at a wait so its screen can be read, any
// other lets the function return. The last test plays nothing and checks the catalogue's entries
// against their Finnish ids.
const std::string BOX_TOP = "╔════════════════════════════════════════╗";
const std::string BOX_BOTTOM = "╚════════════════════════════════════════╝";

// Both the headquarters question and the shop list end with these rows, so a changed town text is
// changed once for the two screens.
const std::vector<std::string> kEnglishTownRows = {
    "1. Utsjoki     -    quiet, non-violent",
    "2. Raisio      -    fairly quiet, fairly violent",
    "3. Hesa        -    crowded, violent",
    "4. Tampere     -    fairly crowded, terroristical",
    "5. Vaasa       -    fairly crowded, lots of youth",
    "6. Oulu        -    fairly crowded, non-violent",
};

// Nine blank rows put the prompt on row 10, and the box stands on rows 12 to 14. The 24 spaces
// start every prompt in column 25 whatever its length; it is not centred. Inside the box the
// cursor block and 39 spaces make up the 40 columns between its sides.
std::string NameScreen(const std::string& prompt) {
    std::vector<std::string> rows(9, "");
    rows.push_back(std::string(24, ' ') + prompt);
    rows.push_back("");
    rows.push_back(std::string(19, ' ') + BOX_TOP);
    rows.push_back(std::string(19, ' ') + "║█" + std::string(39, ' ') + "║");
    rows.push_back(std::string(19, ' ') + BOX_BOTTOM);
    return Screen(rows);
}

// Numbers are passed as the game prints them, with the blank that stands for a plus sign ("
// 200000"). The actions are passed without one, because their label here already holds both
// spaces.
std::string EnglishMainScreen(const std::string& name, const std::string& day,
                              const std::string& markets, const std::string& money,
                              const std::string& actions) {
    return Screen({
        "           Name:  " + name,
        "            Day: " + day,
        "        Markets: " + markets,
        "          Dough: " + money,
        "",
        "",
        "",
        "",
        "Time left today:  " + actions + "  / 3",
        "",
        "",
        "1. Found a new shop",
        "2. Show shop details",
        "3. Edit a shop",
        "4. Competitor list",
        "",
        " Enter    on to the next day              Esc    Quit",
    });
}

class EnglishTest : public SimScenario {
  protected:
    // A failed load is fatal here, so googletest skips the test body instead of reporting every
    // English row as a mismatch.
    void SetUp() override {
        SimScenario::SetUp();
        std::string error;
        ASSERT_TRUE(SetLanguage(LANGUAGE_EN, TAVX_DATA_DIR, &error)) << error;
    }
    // The language outlives a single test, so it is put back for whatever runs next in the same
    // process. TearDown runs even when SetUp has failed.
    void TearDown() override {
        std::string ignored;
        SetLanguage(LANGUAGE_FI, "", &ignored);
        SimScenario::TearDown();
    }
    // Sets everything the events' screens depend on except the money, which the caller must set
    // first. The three markets count in the takeover offer. The probe says which draws are wanted,
    // and ClockFor turns that into the time of day for Start.
    void RunEvent(const std::function<bool()>& probe, const std::vector<std::string>& keys) {
        game.companyName = "Tavarix";
        game.day = 3;
        game.marketCount = 3;
        Start(keys, ClockFor(probe));
        // The empty check comes first because back() on an empty vector is undefined.
        if (!keys.empty() && keys.back() == KEY_STOP) {
            RunToStop(RandomEvent);
        } else {
            RunToEnd(RandomEvent);
        }
    }
};

// Each Start begins NewGame from the top with a longer script, so every run stops one prompt
// further on: the chain's name, the CEO's name, then the town.
TEST_F(EnglishTest, NamePromptsHeadquartersAndDayScreen) {
    Start({KEY_STOP});
    RunToStop(NewGame);
    EXPECT_EQ(ScreenText(), NameScreen("Name your supermarket chain:"));
    // Row 10, column 25 is the first letter of the prompt, after the nine blank rows and 24 spaces
    // of NameScreen.
    EXPECT_EQ(ScreenAttribute(10, 25), 4);

    Start({"A", KEY_ENTER, KEY_STOP});
    RunToStop(NewGame);
    EXPECT_EQ(ScreenText(), NameScreen("The CEO's name:"));

    Start({"A", KEY_ENTER, "B", KEY_ENTER, KEY_STOP});
    RunToStop(NewGame);
    std::vector<std::string> rows = {"Found your HQ!", "", "Where?", ""};
    rows.insert(rows.end(), kEnglishTownRows.begin(), kEnglishTownRows.end());
    EXPECT_EQ(ScreenText(), Screen(rows));

    // The runs above have left names in the state. After this reset only the company name is set,
    // so the day, markets, money and actions expected below come from a new game.
    game = GameState{};
    game.companyName = "Tavarix";
    Start({KEY_STOP});
    RunToStop([] {
        ClearScreen();
        DrawMainLabels();
        RunDay();
    });
    EXPECT_EQ(ScreenText(), EnglishMainScreen("Tavarix", " 1", " 0", " 200000", "3"));
}

TEST_F(EnglishTest, FoundingAsksWithBothSetsOfYesNoKeys) {
    game.money = 200000;
    Start({"2", KEY_ENTER, KEY_STOP});
    RunToStop(FoundMarket);
    EXPECT_EQ(ScreenText(), Screen({"Open a gas stop!", "", "y / n ?"}));

    // y, Y, k and K found the station; n, N, e and E do not.
    for (const char* yes : {"y", "Y", "k", "K"}) {
        // Founding spends money and changes the state, so each key starts from a new game and
        // cannot profit from the key before it.
        game = GameState{};
        game.money = 300000;
        Start({"1", KEY_ENTER, yes, "4", "x", "n"});
        RunToEnd(FoundMarket);
        // 100000 goes on the shop and 50000 on the station, which leaves 150000. The loop below
        // ends at 200000, so the station's price is what tells a yes from a no.
        EXPECT_EQ(game.money, 300000 - 100000 - 50000) << yes;
    }
    for (const char* no : {"n", "N", "e", "E"}) {
        game = GameState{};
        game.money = 300000;
        // The "x" belongs to neither set of keys. It must be passed over, leaving the question
        // open for the real answer after it.
        Start({"1", KEY_ENTER, "x", no});
        RunToEnd(FoundMarket);
        EXPECT_EQ(game.money, 200000) << no;
    }
}

TEST_F(EnglishTest, DepartmentScreen) {
    game.money = 200000;
    Start({KEY_STOP});
    float points = 0;
    RunToStop([&] { BuyDepartments(&points); });
    // The rows are compared letter for letter, so a text changed in the catalogue has to be
    // changed here as well.
    EXPECT_EQ(ScreenText(), Screen({
                                "Put departments & tiny shops in yuor shop!",
                                "",
                                "So what'll it be?",
                                "",
                                "1. Clothing            - 20 000",
                                "2. Toy World           - 10 000",
                                "3. Groceries           - 30 000",
                                "4. Electronics         - 40 000",
                                "5. Candy World         -  5 000",
                                "6. Florist             -  5 000",
                                "7. Barber-Hairdresser  - 10 000",
                                "8. Cobbler             - 20 000",
                                "9. E-Shoe              - 30 000",
                                "10. Grill              - 20 000",
                                "11. Restaurant         - 50 000",
                                "12. Parking Lot        - 40 000",
                                "13. Parking Garage     - 80 000",
                                "14. Sports Dept.       - 50 000",
                                "15. GrannyBingo        - 40 000",
                                "ENTER = on to the next step         NUMBER = add a department",
                            }));
}

// Every case stops at the event's first wait or question, so only the opening screen is compared.
// The answers are tried after the loop.
TEST_F(EnglishTest, OneScreenOfEachEvent) {
    struct Case {
        const char* name;
        std::function<bool()> probe;
        double money;
        std::vector<std::string> rows;
    };
    // The first two cases are the same event told apart by money alone: 100000 covers the tax of
    // 50000, while 10 leads to the seizure. The takeover offer is 3 markets times 200000 plus 100,
    // that is 600100.
    const Case cases[] = {
        {"tax",
         EventIs(1),
         100000,
         {"The tax bear is hungry, so it takes a mighty big bite.",
          "The tax is 50 000 marks... Yes, that's fifty grand.",
          "Luckily your purse has that much money in it...", "Now you have 50000  marks in cash."}},
        {"seizure",
         EventIs(1),
         10,
         {"The tax bear is hungry, so it takes a mighty big bite.",
          "The tax is 50 000 marks... Yes, that's fifty grand.", "You don't have fifty grand!",
          "The shame! The bailiff seizes your company", "for a forced auction..."}},
        {"inheritance",
         EventIs(2),
         1234,
         {"Your kin dies.", "They left everything they owned to you.",
          "In life they had saved up 50 000 marks."}},
        {"alarms",
         EventIs(3),
         60000,
         {"Your burglar alarms are outdated.", "New ones cost 50 000 marrks / shop",
          "Get new ones (y/n)?"}},
        {"sponsor",
         EventIs(4, NextReseededDieIs(3, 2, NextReseededDieIs(3, 3))),
         200000,
         {"Japanese He Ro I Ni wants to sponsor your company if its name",
          "becomes Mi Ni Vän Kä. Do you agree (y/n)?"}},
        {"takeover",
         EventIs(5, NextReseededDieIs(7, 5)),
         200000,
         {"Rival company RuWu-yhtymä wants your company.", "Its offer is 600100 marks.",
          "Deal or no deal (y/n)?"}},
        {"burglary",
         EventIs(6, NextReseededDieIs(3, 1)),
         70000,
         {"A burglar broke into your HQ at night.", "He nicked all the money.",
          "And the thief was never caught."}},
        {"burglar caught",
         EventIs(6,
                 [] {
                     Randomize();
                     // These are two separate rolls, and the second is made only when the first is
                     // not 1, the roll of the successful burglary. Rolls of 3 and 2 get the
                     // burglar caught; 2 and 3 do not.
                     return Dice(3) != 1 && Dice(3) == 2;
                 }),
         70000,
         {"A burglar tried to crack your HQ last night,",
          "but got caught thanks to CCTV cameras and", "burglar alarms."}},
    };
    for (const Case& c : cases) {
        // Has to precede RunEvent, which leaves the money alone; otherwise a case would start with
        // what the one before it left.
        game.money = c.money;
        RunEvent(c.probe, {KEY_STOP});
        EXPECT_EQ(ScreenText(), Screen(c.rows)) << c.name;
    }

    // The questions take y and n; a declined offer gets the boss's word.
    game.money = 200000;
    RunEvent(EventIs(5, NextReseededDieIs(7, 5)), {"n", KEY_STOP});
    // The offer fills rows 1 to 3, so the reply is on row 4. The expected sentence is 58
    // characters long, and substr drops the rest of the row.
    EXPECT_EQ(ScreenRow(4).substr(0, 58),
              "- Well, it was worth a try, says the rival company's boss.");
    game.money = 200000;
    RunEvent(EventIs(5, NextReseededDieIs(7, 5)), {"y"});
    // 200000 in hand plus the offer of 600100.
    EXPECT_EQ(game.money, 800100);
    EXPECT_EQ(ScreenText(), EnglishMainScreen("Tavarix", " 3", " 3", " 800100", "0"));
}

// Shops and competitors are counted from 1 in their arrays: slot 1 shows as "Shop 1", and
// competitorScore[2] as the second name in the list.
TEST_F(EnglishTest, BothLists) {
    game.companyName = "Tavarix";
    game.marketCount = 1;
    game.shopTown[1] = 3;
    game.shopPoints[1] = 27;
    // The total is a field of its own, so it is set by hand to agree with the only shop's 27
    // points.
    game.totalPoints = 27;
    std::vector<std::string> rows = {"Shop          Location      Total points", "",
                                     "Shop 1         3             27"};
    // Stops at 9 because shop 10 has one digit more and so one space fewer. "not founded yet"
    // starts in column 15 on all of these rows.
    for (int n = 2; n <= 9; n++)
        rows.push_back("Shop " + std::to_string(n) + "        not founded yet");
    rows.push_back("Shop 10       not founded yet");
    rows.insert(rows.end(), {"", "Locations", ""});
    rows.insert(rows.end(), kEnglishTownRows.begin(), kEnglishTownRows.end());
    rows.insert(rows.end(), {"", "Total points of shops: 27"});
    Start({KEY_STOP});
    RunToStop(ShowShopList);
    EXPECT_EQ(ScreenText(), Screen(rows));

    game.competitorScore[2] = 12;
    Start({KEY_STOP});
    RunToStop(ShowCompetitors);
    EXPECT_EQ(ScreenText(), Screen({
                                "Competitors",
                                "",
                                "Name          Total points",
                                "",
                                "Gesco          0",
                                "ROK-Yhtymä     12",
                                "Dradega        0",
                                "Oy Stinx Ab    0",
                                "RuWu-Yhtymä    0",
                                "JouTex         0",
                                "Kännilä        0",
                            }));
}

// Two markets give exactly two numbered lines; shops not yet founded are not offered.
TEST_F(EnglishTest, ShopEditing) {
    game.marketCount = 2;
    Start({KEY_STOP});
    RunToStop(EditShop);
    EXPECT_EQ(ScreenText(), Screen({"Shop editing", "", "Esc - back", "", "Choose a shop:",
                                    "  1 . shop", "  2 . shop", "", "Press a shop's number!"}));
}

// The printed width of a UTF-8 text: its characters, as CP437 shows them.
size_t Width(const std::string& utf8) {
    // CP437 has one byte for each character, so the size counts columns. "Kännilä" is 9 bytes in
    // UTF-8 but 7 columns wide.
    return host::Utf8ToCp437(utf8).size();
}

// Reads the catalogue file directly, without the fixture or SetLanguage, so texts that no screen
// test reaches are checked too.
TEST(EnglishCatalogue, EveryTextFitsWhereItsFinnishTextStands) {
    std::vector<CatalogueEntry> entries;
    std::string error;
    ASSERT_TRUE(ReadCatalogue(CatalogueFile(TAVX_DATA_DIR, LANGUAGE_EN), &entries, &error))
        << error;
    // With no entries the loop would check nothing and the test would still pass.
    ASSERT_FALSE(entries.empty());
    for (const CatalogueEntry& e : entries) {
        // Each is shown whole on one row, from where the Finnish one starts:
        // no longer than it, so nothing after it, no box side and no column
        // past 80 moves.
        EXPECT_LE(Width(e.text), Width(e.id)) << "'" << e.id << "' -> '" << e.text << "'";
        // A line break would send the rest of the text to another row, which the width limit alone
        // does not rule out.
        EXPECT_EQ(e.text.find('\n'), std::string::npos) << e.id;
        // Every character has its CP437 glyph (none printed as '?').
        EXPECT_EQ(host::Cp437ToUtf8(host::Utf8ToCp437(e.text)), e.text) << e.text;
        // A label whose value follows at a fixed column keeps its width,
        // and so does a table line whose price stands in its column.
        bool label = !e.id.empty() && e.id[0] == ' ' && e.id.back() == ' ';
        // Both marks are needed. "Vero on 50 000 markkaa..." has the thousands but no dash, and "-
        // No ainakin kannatti yrittää" has the dash but no thousands; neither is a table line, and
        // both may become shorter.
        bool priced =
            e.id.find(" 000") != std::string::npos && e.id.find("- ") != std::string::npos;
        // Here shorter is as bad as longer: the text would end early and whatever is lined up
        // after it would no longer fit its column.
        if (label || priced) {
            EXPECT_EQ(Width(e.text), Width(e.id)) << "'" << e.text << "'";
        }
        if (priced) {
            // Equal width does not settle this, since a longer name and a shorter tail could
            // cancel out. The search runs on the CP437 bytes so that an "ä" before the dash counts
            // as one column, not two.
            EXPECT_EQ(host::Utf8ToCp437(e.text).find("- "), host::Utf8ToCp437(e.id).find("- "))
                << e.text;
        }
        // The key names of a question stay where the player looks for them.
        if (e.id.find("(k/e)") != std::string::npos) {
            // Only the presence of the keys is checked, not their column. Both forms are five
            // characters, so the swap itself does not change the width.
            EXPECT_NE(e.text.find("(y/n)"), std::string::npos) << e.text;
        }
    }
}

}  // namespace
