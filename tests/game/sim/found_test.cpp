// Founding a market: limit, price, town choice, gas station and café.
#include "tests/game/sim/features_support.h"

using namespace tavarix;

namespace {

// The expected town question: a title and a prompt, each followed by a blank row, so the first of
// the shared town rows stands on screen row 5.
std::string TownScreen() {
    std::vector<std::string> rows = {"Perusta liike!", "", "Mihin?", ""};
    rows.insert(rows.end(), kTownRows.begin(), kTownRows.end());
    return Screen(rows);
}

class FoundMarketTest : public SimScenario {
  protected:
    // The base set-up goes first so that it can't undo these values. The expected main screens
    // print day 1 and two actions; money is left to each test.
    void SetUp() override {
        SimScenario::SetUp();
        game.companyName = "Tavarix";
        game.day = 1;
        game.actionsLeft = 2;
    }
};

TEST_F(FoundMarketTest, ExactlyTheMarketPriceFoundsAMarketWithNothingLeft) {
    game.money = 100000;
    // Esc, Enter, 0 and 7 to 9 are no town; 3 is. No department, no station.
    Start({KEY_ESC, KEY_ENTER, "0", "7", "8", "9", KEY_STOP});
    // The run stops while the town question still waits, yet the price is paid and the market
    // counted. Slot 1 has no town until a valid key comes: the order is pay, count, then ask.
    RunToStop(FoundMarket);
    EXPECT_EQ(ScreenText(), TownScreen());
    EXPECT_EQ(game.money, 0);
    EXPECT_EQ(game.marketCount, 1);
    EXPECT_EQ(game.shopTown[1], 0);

    game = GameState{};
    game.companyName = "Tavarix";
    game.day = 1;
    game.actionsLeft = 2;
    game.money = 100000;
    // After town 3 a single Enter leaves the departments with nothing bought, x is ignored at the
    // station question and e declines it. Two actions are still shown, so FoundMarket itself uses
    // none up.
    Start({KEY_ESC, KEY_ENTER, "0", "7", "8", "9", "3", KEY_ENTER, "x", "e"});
    RunToEnd(FoundMarket);
    EXPECT_EQ(ScreenText(), MainScreen("Tavarix", " 1", " 1", " 0", "2"));
    EXPECT_EQ(game.shopTown[1], 3);
    EXPECT_EQ(game.shopPoints[1], 0);
    EXPECT_EQ(game.totalPoints, 0);
}

TEST_F(FoundMarketTest, MoneyGoneAfterFoundingEndsTheGameThatEvening) {
    // A market without departments or station earns nothing and still costs.
    PutPicture("G-OVER");
    game.money = 100000;
    Start({"1", KEY_ENTER, "e", KEY_ENTER});
    // Both calls share one key script: the first three keys serve the founding, and the last Enter
    // is left for the evening.
    RunToEnd([] {
        FoundMarket();
        EXPECT_TRUE(SettleDay());
    });
    // 200000 is more than the player had before founding, so it can't be a balance after the day's
    // costs: the state has been replaced, market and all.
    EXPECT_EQ(game.marketCount, 0);
    EXPECT_EQ(game.money, 200000);
}

TEST_F(FoundMarketTest, RefusalsChangeNothing) {
    struct Case {
        double money;
        float marketCount;
        const char* message;
        const char* moneyShown;
        const char* countShown;
    };
    // The eleventh market is refused also with money enough.
    const Case cases[] = {
        {1000000, 10, "Voit perustaa vain 10 markettia!", " 1000000", " 10"},
        {99999, 2, "Fyrkka ei riitä!", " 99999", " 2"},
    };
    // 99999 is one short of the price. A refusal leaves the state as it was, so the second run of
    // a case needs no reset. The key 1 doesn't dismiss the message; Enter does.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        game.money = c.money;
        game.marketCount = c.marketCount;
        Start({"1", KEY_STOP});
        RunToStop(FoundMarket);
        EXPECT_EQ(ScreenText(), Screen({c.message}));

        Start({"1", KEY_ENTER});
        RunToEnd(FoundMarket);
        EXPECT_EQ(ScreenText(), MainScreen("Tavarix", " 1", c.countShown, c.moneyShown, "2"));
        EXPECT_EQ(game.money, c.money);
        EXPECT_EQ(game.marketCount, c.marketCount);
        for (int n = 1; n <= MAX_SHOPS; n++)
            EXPECT_EQ(game.shopTown[n], 0) << "slot " << n;
    }
}

TEST_F(FoundMarketTest, GasStationChainsAndTheCafeQuestion) {
    const std::string stationScreen = Screen({
        "Perusta huoltis!",
        "",
        "k / e ?",
        "1. Hell     - 90 000",
        "2. Messo    - 80 000",
        "3. Nette    - 100 000",
        "4. Njet     - 50 000",
    });
    game.money = 150000;
    // Only k and e answer the station question; only 1 to 4 pick a chain.
    Start({"2", "2", KEY_ENTER, KEY_ENTER, "x", "K", "0", "5", KEY_STOP});
    RunToStop(FoundMarket);
    EXPECT_EQ(ScreenText(), stationScreen);

    struct Case {
        std::string chain;
        double moneyLeft;
    };
    // Chain 1 as an example: 150000 - 100000 for the market - 10000 for the department leaves
    // 40000, and the station's 90000 takes that to -50000. The shop has 5 + 20 = 25 points and the
    // total is 30 + 25 = 55, booked before the café question is answered.
    for (const Case& c :
         {Case{"1", -50000}, Case{"2", -40000}, Case{"3", -60000}, Case{"4", -10000}}) {
        SCOPED_TRACE("chain " + c.chain);
        game = GameState{};
        game.companyName = "Tavarix";
        game.money = 150000;
        game.totalPoints = 30;
        // Department 2 (5 points) for 10 000, then the station: never refused.
        Start({"2", "2", KEY_ENTER, KEY_ENTER, "k", c.chain, KEY_STOP});
        RunToStop(FoundMarket);
        EXPECT_EQ(ScreenText(), Screen({"Perusta huoltikseen kahvila!", "", "k / e ?"}));
        EXPECT_EQ(game.money, c.moneyLeft);
        EXPECT_EQ(game.shopPoints[1], 25);
        EXPECT_EQ(game.totalPoints, 55);
    }

    struct Answers {
        std::string station;
        std::string cafe;  // empty: no station, so no café question
    };
    // Capitals answer as well as small letters. Chain 4 costs 50000, so a station takes the money
    // from 50000 to 0; the café answer changes neither money nor points.
    for (const Answers& a : {Answers{"k", "k"}, Answers{"K", "E"}, Answers{"k", "e"},
                             Answers{"K", "K"}, Answers{"e", ""}, Answers{"E", ""}}) {
        SCOPED_TRACE("station " + a.station + " café " + a.cafe);
        game = GameState{};
        game.money = 150000;
        std::vector<std::string> keys = {"6", KEY_ENTER, a.station};
        if (!a.cafe.empty()) keys.insert(keys.end(), {"4", KEY_ENTER, "x", a.cafe});
        Start(keys);
        RunToEnd(FoundMarket);
        bool station = !a.cafe.empty();
        EXPECT_EQ(game.money, station ? 0 : 50000);
        EXPECT_EQ(game.shopTown[1], 6);
        EXPECT_EQ(game.shopPoints[1], station ? 20 : 0);
        EXPECT_EQ(game.totalPoints, station ? 20 : 0);
    }
}

TEST_F(FoundMarketTest, TenFoundingsFillTheSlotsInOrder) {
    game.money = 2000000;
    // The state carries over from one founding to the next, so the nth market must land in slot n.
    // Towns start again after 6: market 7 is in town 1, market 10 in town 4.
    for (int n = 1; n <= 10; n++) {
        SCOPED_TRACE("market " + std::to_string(n));
        std::string town = std::to_string((n - 1) % 6 + 1);
        // Markets 1 to 6 get a Njet station, the rest one Lelumaailma.
        std::vector<std::string> keys = {town};
        if (n <= 6) {
            keys.insert(keys.end(), {KEY_ENTER, "k", "4", "e"});
        } else {
            keys.insert(keys.end(), {"2", KEY_ENTER, KEY_ENTER, "e"});
        }
        Start(keys);
        RunToEnd(FoundMarket);
        EXPECT_EQ(game.marketCount, n);
    }
    for (int n = 1; n <= 10; n++) {
        EXPECT_EQ(game.shopTown[n], (n - 1) % 6 + 1) << "slot " << n;
        EXPECT_EQ(game.shopPoints[n], n <= 6 ? 20 : 5) << "slot " << n;
    }
    EXPECT_EQ(game.totalPoints, 6 * 20 + 4 * 5);
    EXPECT_EQ(game.money, 2000000 - 10 * 100000 - 6 * 50000 - 4 * 10000);
}

}  // namespace
