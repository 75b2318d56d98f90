// The shop list and the competitor list: print zones, and only Enter leaves.
#include "tests/game/sim/features_support.h"

using namespace tavarix;

namespace {

// The block between the shops and the total. Two heading rows and ten shops fill rows 1 to 12;
// three rows here, six towns and a closing blank fill 13 to 22, which puts the total on row 23.
std::vector<std::string> Legend() {
    std::vector<std::string> rows = {"", "Sijainnit", ""};
    rows.insert(rows.end(), kTownRows.begin(), kTownRows.end());
    rows.push_back("");
    return rows;
}

// Every key but Enter, then KEY_STOP: the list must still be on the screen.
const std::vector<std::string> kIgnoredKeys = {
    "x", KEY_ESC, "1", "4", " ", KEY_TAB, ExtendedKey('H'), ExtendedKey('P'), KEY_STOP};

class ListsTest : public SimScenario {
  protected:
    void SetUp() override {
        SimScenario::SetUp();
        game.companyName = "Tavarix";
        game.day = 5;
        game.money = 123456;
        game.actionsLeft = 1;
    }
};

TEST_F(ListsTest, ShopListWithoutShops) {
    std::vector<std::string> rows = {"Liike         Sijainti      Yhteispisteet", ""};
    // A one-digit slot takes seven spaces and slot 10 takes six, so the text starts in column 15
    // either way: 7 + 7 = 8 + 6 = 14 cells before it.
    for (int n = 1; n <= 9; n++)
        rows.push_back("Liike " + std::to_string(n) + "       ei ole vielä perustettu");
    rows.push_back("Liike 10      ei ole vielä perustettu");
    {
        std::vector<std::string> legend = Legend();
        rows.insert(rows.end(), legend.begin(), legend.end());
    }
    rows.push_back("Liikkeiden yhteispisteet: 0");

    Start(kIgnoredKeys);
    RunToStop(ShowShopList);
    EXPECT_EQ(ScreenText(), Screen(rows));

    Start({"x", KEY_ENTER});
    RunToEnd(ShowShopList);
    EXPECT_EQ(ScreenText(), MainScreen("Tavarix", " 5", " 0", " 123456", "1"));
}

TEST_F(ListsTest, ShopListWithTenShopsEndsOnRow23) {
    // Slots count from 1 and these arrays from 0, hence n - 1 below. Shop 2 has a town but no
    // points and must still be listed as founded; the points have one to four digits to show that
    // the columns stay put.
    const float towns[] = {3, 1, 6, 2, 5, 4, 3, 3, 2, 1};
    const float points[] = {7, 0, 25, 199, 20, 5, 1234, 12, 300, 45};
    game.marketCount = 10;
    for (int n = 1; n <= 10; n++) {
        game.shopTown[n] = towns[n - 1];
        game.shopPoints[n] = points[n - 1];
    }
    // The sum of the ten values above. It is a field of its own in the state, so it has to be
    // changed by hand together with them.
    game.totalPoints = 1847;
    std::vector<std::string> rows = {
        "Liike         Sijainti      Yhteispisteet",
        "",
        "Liike 1        3             7",
        "Liike 2        1             0",
        "Liike 3        6             25",
        "Liike 4        2             199",
        "Liike 5        5             20",
        "Liike 6        4             5",
        "Liike 7        3             1234",
        "Liike 8        3             12",
        "Liike 9        2             300",
        "Liike 10       1             45",
    };
    {
        std::vector<std::string> legend = Legend();
        rows.insert(rows.end(), legend.begin(), legend.end());
    }
    rows.push_back("Liikkeiden yhteispisteet: 1847");

    Start({KEY_STOP});
    RunToStop(ShowShopList);
    EXPECT_EQ(ScreenText(), Screen(rows));
    // Fixes the row number apart from the full comparison, which depends on how many rows Legend
    // adds. The label is 25 characters long.
    EXPECT_EQ(ScreenRow(23).substr(0, 25), "Liikkeiden yhteispisteet:");
}

TEST_F(ListsTest, ShopListShowsFoundedSlotsOnly) {
    // A slot counts as founded by its town, whatever the market count says.
    game.shopTown[2] = 4;
    // Numbers are printed with a leading space, so the town stands in column 16 and the points in
    // column 30, one to the right of where their headings start.
    std::vector<std::string> rows = {"Liike         Sijainti      Yhteispisteet", "",
                                     "Liike 1       ei ole vielä perustettu",
                                     "Liike 2        4             0"};
    for (int n = 3; n <= 9; n++)
        rows.push_back("Liike " + std::to_string(n) + "       ei ole vielä perustettu");
    rows.push_back("Liike 10      ei ole vielä perustettu");
    {
        std::vector<std::string> legend = Legend();
        rows.insert(rows.end(), legend.begin(), legend.end());
    }
    rows.push_back("Liikkeiden yhteispisteet: 0");
    Start({KEY_STOP});
    RunToStop(ShowShopList);
    EXPECT_EQ(ScreenText(), Screen(rows));
}

TEST_F(ListsTest, CompetitorsInTableOrderWithScoresFromColumn15) {
    // 1234567 is below 2^24, so a float holds it exactly; it must be printed in full, not in
    // exponent form.
    const float scores[] = {12, 0, 345, 7, 1234567, 99, 5};
    for (int n = 1; n <= 7; n++)
        game.competitorScore[n] = scores[n - 1];
    Start(kIgnoredKeys);
    RunToStop(ShowCompetitors);
    EXPECT_EQ(ScreenText(), Screen({
                                "Kilpailijalista",
                                "",
                                "Nimi          Yhteispisteet",
                                "",
                                "Gesco          12",
                                "ROK-Yhtymä     0",
                                "Dradega        345",
                                "Oy Stinx Ab    7",
                                "RuWu-Yhtymä    1234567",
                                "JouTex         99",
                                "Kännilä        5",
                            }));
    // The mask keeps the low four bits, the text colour, and leaves out background and blink: 14
    // for the first competitor, 2 for the title.
    EXPECT_EQ(ScreenAttribute(5, 1) & 0x0F, 14);
    EXPECT_EQ(ScreenAttribute(1, 1) & 0x0F, 2);

    Start({"x", KEY_ENTER});
    RunToEnd(ShowCompetitors);
    EXPECT_EQ(ScreenText(), MainScreen("Tavarix", " 5", " 0", " 123456", "1"));
}

}  // namespace
