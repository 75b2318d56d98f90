// Departments: the typed answer, the money test, the visit limit, and the
// choice of a market in the shop editing.
#include "game/sim/features.h"
#include "tests/game/sim/features_support.h"

using namespace tavarix;

namespace {

// Tests the buying of departments at three levels: reading a typed number, choosing a market by
// one key, and whole visits played with scripted keys on an emulated PC. Screen tests end their
// script with KEY_STOP and compare the whole screen with rows built from this list. Purchase tests
// let the visit run out and then check the returned counter, game.money and the points. Start
// renews the PC but not the global game, so money and points carry over between runs of one test
// unless the test sets them again.
const std::vector<std::string> kListRows = {
    "Perusta likkeeseesi osastoja & pikkuliikkeitä!",
    "",
    "Ja mitäs laitetaan?",
    "",
    "1. Vaateosasto         - 20 000",
    "2. Lelumaailma         - 10 000",
    "3. Elintarvikkeet      - 30 000",
    "4. Elektroniikka       - 40 000",
    "5. Karkkimaailma       -  5 000",
    "6. Kukkakauppa         -  5 000",
    "7. Parturi-Kampaamo    - 10 000",
    "8. Suutari             - 20 000",
    "9. E-Kenkä             - 30 000",
    "10. Grilli             - 20 000",
    "11. Ravintola          - 50 000",
    "12. Parkkialue         - 40 000",
    "13. Parkkihalli        - 80 000",
    "14. Urheiluosasto      - 50 000",
    "15. MummoBingo         - 40 000",
};
const std::string kPrompt = "ENTER = jatka seuraavaan kohtaan    NUMERO = lisää osasto";

// The department list with the given text typed at the prompt and the rows
// below it.
std::string ListScreen(const std::string& typed, const std::vector<std::string>& below = {}) {
    std::vector<std::string> rows = kListRows;
    // Typed text stands six blanks after the prompt. With nothing typed the blanks are left out,
    // though Screen would drop them at the end of a row anyway.
    rows.push_back(typed.empty() ? kPrompt : kPrompt + "      " + typed);
    rows.insert(rows.end(), below.begin(), below.end());
    return Screen(rows);
}

// Blanks around the number are accepted, but the digits must be written exactly as in the list: "
// 7  " gives 7, while "01", "+1" and "1 5" give 0. A lenient number parser would let some of these
// through.
TEST(DepartmentNumberTest, OnlyTheNumbersOneToFifteenPickADepartment) {
    struct Case {
        const char* answer;
        int number;
    };
    const Case cases[] = {{"1", 1},   {"9", 9},  {"10", 10}, {"15", 15}, {" 7  ", 7},
                          {"0", 0},   {"16", 0}, {"01", 0},  {"a", 0},   {"", 0},
                          {"1 5", 0}, {"-1", 0}, {"+1", 0},  {"1.", 0},  {"K", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(DepartmentNumber(c.answer), c.number) << "answer \"" << c.answer << "\"";
    }
}

// Key "0" means market 10, so it counts only when there are ten markets; with nine it gives 0,
// just as "4" does with three. The answer is a single key, which is why "10" is refused even with
// ten markets.
TEST(ChosenMarketTest, DigitsUpToTheCountAndZeroForTheTenth) {
    struct Case {
        const char* key;
        int marketCount;
        int market;
    };
    const Case cases[] = {{"1", 1, 1},  {"3", 3, 3},   {"4", 3, 0},   {"9", 9, 9},
                          {"9", 10, 9}, {"0", 10, 10}, {"0", 9, 0},   {"1", 0, 0},
                          {"0", 0, 0},  {"a", 10, 0},  {"\r", 10, 0}, {"10", 10, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ChosenMarket(c.key, c.marketCount), c.market)
            << "key \"" << c.key << "\" with " << c.marketCount << " markets";
    }
}

class BuyDepartmentsTest : public SimScenario {
  protected:
    // Runs a visit with the keys; returns the visit counter.
    float Visit(const std::vector<std::string>& keys, float visitPoints = 0) {
        // visitPoints is this function's own copy; BuyDepartments adds to it through the pointer
        // and the final value goes back to the caller. RunToEnd also fails the test when a
        // scripted key is left unread, so each script must match the visit exactly.
        Start(keys);
        RunToEnd([&] { BuyDepartments(&visitPoints); });
        return visitPoints;
    }
};

TEST_F(BuyDepartmentsTest, EnterAtOnceBuysNothing) {
    game.money = 100000;
    Start({KEY_STOP});
    RunToStop([] {
        float visit = 0;
        BuyDepartments(&visit);
    });
    EXPECT_EQ(ScreenText(), ListScreen(""));

    // An empty answer ends the visit, so one Enter is the whole script.
    EXPECT_EQ(Visit({KEY_ENTER}), 0);
    EXPECT_EQ(game.money, 100000);
    EXPECT_EQ(game.totalPoints, 0);
}

TEST_F(BuyDepartmentsTest, APurchaseNeedsMoreMoneyThanThePrice) {
    // Department 6 has a message of its own.
    for (const auto& [number, message] :
         {std::pair{"5", "Rahat eivät riitä."}, std::pair{"6", "fyrkka eivät riitä."}}) {
        SCOPED_TRACE(number);
        // Exactly the price is not enough. With 5000 the purchase is refused; with 5001 it goes
        // through and leaves 1.
        game.money = 5000;
        Start({number, KEY_ENTER, KEY_STOP});
        RunToStop([] {
            float visit = 0;
            BuyDepartments(&visit);
        });
        EXPECT_EQ(ScreenText(), ListScreen(number, {message}));

        // A refusal costs one Enter more than a purchase: one for the answer, one to dismiss the
        // message, and one at the empty prompt to leave.
        EXPECT_EQ(Visit({number, KEY_ENTER, KEY_ENTER, KEY_ENTER}), 0);
        EXPECT_EQ(game.money, 5000);
        EXPECT_EQ(game.totalPoints, 0);

        game.money = 5001;
        EXPECT_EQ(Visit({number, KEY_ENTER, KEY_ENTER}), 5);
        EXPECT_EQ(game.money, 1);
        EXPECT_EQ(game.totalPoints, 5);
        // The next department expects a total of 5 again, so the points of this purchase must go.
        // The money is set at the top of the loop.
        game.totalPoints = 0;
    }
}

TEST_F(BuyDepartmentsTest, EachNumberBuysItsDepartment) {
    struct Case {
        int number;
        double price;
        float points;
    };
    // Points do not follow the price: departments 4 and 12 both cost 40000 but give 4 and 6. The
    // table therefore lists both values for every number.
    const Case cases[] = {{1, 20000, 7},  {2, 10000, 5},  {3, 30000, 8},  {4, 40000, 4},
                          {5, 5000, 5},   {6, 5000, 5},   {7, 10000, 7},  {8, 20000, 2},
                          {9, 30000, 5},  {10, 20000, 5}, {11, 50000, 6}, {12, 40000, 6},
                          {13, 80000, 9}, {14, 50000, 6}, {15, 40000, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE("department " + std::to_string(c.number));
        game = GameState{};
        game.money = 1000000;
        // Starting from 100 shows that points are added to the total and do not replace it:
        // department 1 must give 107.
        game.totalPoints = 100;
        // Typed as a whole line, so 10 to 15 are two keys before Enter.
        std::vector<std::string> keys = TypeKeys(std::to_string(c.number).c_str());
        keys.insert(keys.end(), {KEY_ENTER, KEY_ENTER});
        EXPECT_EQ(Visit(keys), c.points);
        EXPECT_EQ(game.money, 1000000 - c.price);
        EXPECT_EQ(game.totalPoints, 100 + c.points);
    }
}

TEST_F(BuyDepartmentsTest, AnswersThatAreNoDepartmentBuyNothing) {
    game.money = 1000000;
    std::vector<std::string> keys;
    // Each wrong answer gets only its own Enter. A pause for a message after one of them would put
    // the later keys out of step.
    for (const char* answer : {"0", "16", "01", "abc", "1 2"}) {
        std::vector<std::string> typed = TypeKeys(answer);
        keys.insert(keys.end(), typed.begin(), typed.end());
        keys.push_back(KEY_ENTER);
    }
    keys.push_back(KEY_ENTER);
    EXPECT_EQ(Visit(keys), 0);
    EXPECT_EQ(game.money, 1000000);
    EXPECT_EQ(game.totalPoints, 0);
}

TEST_F(BuyDepartmentsTest, TheSameDepartmentTwiceCountsTwice) {
    game.money = 1000000;
    // The second answer is typed as " 1 " and still counts as department 1. Two purchases give 7 +
    // 7 = 14 points and cost 2 * 20000.
    EXPECT_EQ(Visit({"1", KEY_ENTER, " ", "1", " ", KEY_ENTER, KEY_ENTER}), 14);
    EXPECT_EQ(game.money, 960000);
    EXPECT_EQ(game.totalPoints, 14);
}

TEST_F(BuyDepartmentsTest, TheVisitEndsOnceItsPointsReachTwoHundred) {
    game.money = 1000000;
    // At 195 the list still comes; 9 points take the visit to 204, and the
    // next pass ends it.
    Start({"1", "3", KEY_ENTER, KEY_STOP});
    RunToStop([] {
        float visit = 195;
        BuyDepartments(&visit);
    });
    EXPECT_EQ(ScreenText(), Screen({"Liikkeesi pistemäärä (200) on nyt ylitetty."}));
    // Only the low four bits are compared, which hold the text color in PC text mode; the
    // background is left out.
    EXPECT_EQ(ScreenAttribute(1, 1) & 0x0F, 2);

    // The stopped run has already bought department 13, so the game starts over before the same
    // purchase is played to its end.
    game = GameState{};
    game.money = 1000000;
    // The "x" does not dismiss the message; Enter does. The counter goes from 195 to 204, but only
    // the 9 points bought here reach totalPoints.
    EXPECT_EQ(Visit({"1", "3", KEY_ENTER, "x", KEY_ENTER}, 195), 204);
    EXPECT_EQ(game.money, 920000);
    EXPECT_EQ(game.totalPoints, 9);
}

class EditShopTest : public SimScenario {};

TEST_F(EditShopTest, WithoutMarketsOnlyEscLeaves) {
    // Digits and Enter are read and change nothing; the same screen is still waiting when KEY_STOP
    // comes.
    Start({"1", "0", KEY_ENTER, KEY_STOP});
    RunToStop(EditShop);
    EXPECT_EQ(ScreenText(), Screen({"Liikkeen muokkaus", "", "Esc - takaisin", "",
                                    "Sinulla ei ole yhtään liikettä."}));
    Start({"1", "0", KEY_ENTER, KEY_ESC});
    RunToEnd(EditShop);
}

TEST_F(EditShopTest, ADigitAboveTheCountIsIgnored) {
    game.marketCount = 3;
    game.money = 100000;
    game.shopPoints[2] = 250;
    game.totalPoints = 250;
    // With three markets "4" is too high, and "0" would need ten, so the list must still be
    // waiting after both.
    Start({"4", "0", KEY_STOP});
    RunToStop(EditShop);
    EXPECT_EQ(ScreenText(), Screen({"Liikkeen muokkaus", "", "Esc - takaisin", "",
                                    "Valitse liike:", "  1 . liike", "  2 . liike", "  3 . liike",
                                    "", "Paina liikkeen numeroa!"}));

    // The visit limit counts this visit only, so market 2 goes past 200.
    Start({"4", "0", "2", "2", KEY_ENTER, KEY_ENTER});
    // After the two ignored keys, the first "2" picks the market and the second is the department
    // number. Department 2 costs 10000 and gives 5 points, so 250 becomes 255 both for the market
    // and in the total.
    RunToEnd(EditShop);
    EXPECT_EQ(game.shopPoints[2], 255);
    EXPECT_EQ(game.shopPoints[1], 0);
    EXPECT_EQ(game.shopPoints[3], 0);
    EXPECT_EQ(game.totalPoints, 255);
    EXPECT_EQ(game.money, 90000);
}

TEST_F(EditShopTest, ZeroChoosesTheTenthMarket) {
    game.marketCount = 10;
    game.money = 100000;
    Start({KEY_STOP});
    RunToStop(EditShop);
    std::vector<std::string> rows = {"Liikkeen muokkaus", "", "Esc - takaisin", "",
                                     "Valitse liike:"};
    for (int n = 1; n <= 9; n++)
        rows.push_back("  " + std::to_string(n) + " . liike");
    // The row says 10, although the key that picks it is "0".
    rows.insert(rows.end(), {"  10 . liike", "", "Paina liikkeen numeroa!"});
    EXPECT_EQ(ScreenText(), Screen(rows));

    // "0" picks the market, then "7" buys department 7 for its 7 points. Market 1 is checked too,
    // to show that the points did not land there.
    Start({"0", "7", KEY_ENTER, KEY_ENTER});
    RunToEnd(EditShop);
    EXPECT_EQ(game.shopPoints[10], 7);
    EXPECT_EQ(game.shopPoints[1], 0);
}

TEST_F(EditShopTest, EscLeavesWithoutBuying) {
    game.marketCount = 2;
    game.money = 100000;
    Start({KEY_ESC});
    RunToEnd(EditShop);
    EXPECT_EQ(game.money, 100000);
    EXPECT_EQ(game.shopPoints[1], 0);
}

}  // namespace
