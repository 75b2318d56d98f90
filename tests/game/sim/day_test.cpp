// The day loop and the economy: the day screen's keys, the settlement's
// arithmetic from tables, and whole games from the first name to their end.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "game/platform/platform.h"
#include "game/platform/test_platform.h"
#include "game/sim/game_state.h"
#include "tests/game/sim/features_support.h"

using namespace tavarix;

namespace {

// Checks the economy's formulas, one day's settlement, the day screen's keys and whole games on
// the test platform. The settlement draws at random, so DrawLikeSettleDay repeats its draws,
// SettleClock finds a time of day at which they come out as a test needs, and the test works out
// the expected money or scores from them before it runs the real code at that same time. The
// repeated draws must stay in step with those of SettleDay, in order and in number, or the
// expected values no longer match.
const uint8_t GAME_OVER_MARK = 0x5A;
const int GAME_OVER_SAMPLES = 500;

// The draws SettleDay makes, in its order, on a PC started just before.
struct SettleDraws {
    // Three of the draws decide what happens: event 4 brings an event, growth 2 lets the
    // competitors grow, and r goes into both the income and the cost. The steps are counted from 1
    // like the competitors, so slot 0 stays unused.
    int event = 0;
    int r = 0;
    double costDraw = 0;
    int growth = 0;
    int steps[COMPETITOR_COUNT + 1] = {};
};

// The flag has to agree with the game being settled: the cost is drawn only when there is a
// market. The calls of Randomize belong to the sequence as much as the draws do.
SettleDraws DrawLikeSettleDay(bool withMarkets) {
    SettleDraws d;
    Randomize();
    d.event = Dice(20);
    Randomize();
    d.r = Dice(100);
    Randomize();
    if (withMarkets) d.costDraw = Rnd();
    Randomize();
    d.growth = Dice(3);
    // The steps are drawn whatever the growth roll was. A test uses them only when that roll is 2.
    for (int n = 1; n <= COMPETITOR_COUNT; n++)
        d.steps[n] = Dice(12);
    return d;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The keys of a new game up to its first day: both names and the headquarters.
std::vector<std::string> NewGameKeys() {
    // The chain's name, Enter, the boss's name, Enter, and then 1 to choose the town of the
    // headquarters. The next key is the first one that the day screen reads.
    return Join(Join(TypeKeys("Ketju"), {KEY_ENTER}), Join(TypeKeys("Pomo"), {KEY_ENTER, "1"}));
}

// Adds to the simulation scenario the means to choose a settlement's draws and to run one
// settlement by itself.
class DayTest : public SimScenario {
  protected:
    // A time of day whose settlement draws satisfy want.
    double SettleClock(bool withMarkets, const std::function<bool(const SettleDraws&)>& want) {
        return ClockFor([&] { return want(DrawLikeSettleDay(withMarkets)); });
    }
    SettleDraws DrawsAt(double clock, bool withMarkets) {
        // This uses the draws up, so the platform has to be started again at the same clock before
        // the real settlement, as Settle does.
        Start({}, clock);
        return DrawLikeSettleDay(withMarkets);
    }
    // The game-over picture marks the first pixels; the sound has samples.
    void PutGameOverFiles() {
        // The palette is 768 lines, three values for each of 256 colours. The picture has the same
        // seven-byte header as the shell tests' pictures, with 16 as its number of marked pixels.
        // The sound's 44 header bytes are mere filler in front of the samples.
        std::ofstream pal(folder + "/G-OVER.PAL");
        for (int i = 0; i < 768; i++)
            pal << "9\n";
        std::ofstream kuv(folder + "/G-OVER.KUV", std::ios::binary);
        const char header[7] = {char(0xFD), 0, char(0xA0), 0, 0, 16, 0};
        kuv.write(header, sizeof header);
        kuv << std::string(16, char(GAME_OVER_MARK));
        std::ofstream wav(folder + "/G-OVER.WAV", std::ios::binary);
        wav << std::string(44, 'h') << std::string(GAME_OVER_SAMPLES, char(0x90));
    }
    bool Settle(const std::vector<std::string>& keys, double clock) {
        // The game's state must be set before this call. The result is SettleDay's own: true when
        // the money has run out and the game is over.
        Start(keys, clock);
        bool over = false;
        RunToEnd([&] { over = SettleDay(); });
        return over;
    }
    // For tests that call RunDay directly: the labels are otherwise drawn before the day begins,
    // and RunDay fills in the values.
    void ShowMainScreen() {
        ClearScreen();
        DrawMainLabels();
    }
};

TEST(Economy, IncomeAndCostFollowTheirFormulas) {
    struct Case {
        double markets, r, points, draw;
        double income, cost;
    };
    // Income is markets * 2 * r * points, cost is floor(draw * 3000 * markets) + r. For 3 markets,
    // r 50, 40 points and draw 0.5 that makes 12000 and 4500 + 50. The draw 0.99999 shows the
    // rounding down: 5999.94 counts as 5999. The points 16777217 are 2^24 + 1, the first whole
    // number that a float cannot hold.
    const Case cases[] = {
        {0, 50, 100, 0.5, 0, 0},  // no market: no income, no cost
        {1, 1, 0, 0, 0, 1},       // a market without points costs and earns nothing
        {3, 50, 40, 0.5, 12000, 4550},
        {2, 100, 7, 0.99999, 2800, 5999 + 100},
        {10, 100, 2000, 0.25, 4000000, 7600},
        // Beyond single precision the day's sums stay exact.
        {10, 99, 16777217, 0.123456, 33218889660.0, 3703 + 99},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DayIncome(c.markets, c.r, c.points), c.income)
            << c.markets << " markets, r " << c.r << ", points " << c.points;
        EXPECT_EQ(DayCost(c.markets, c.draw, c.r), c.cost)
            << c.markets << " markets, r " << c.r << ", draw " << c.draw;
    }
}

TEST_F(DayTest, SettlementBooksIncomeAndCostWithTheSameRoll) {
    struct Case {
        float markets, points;
        double money;
    };
    // The second case has points but no market: the income is then zero, and no cost is taken off
    // either, not even r.
    const Case cases[] = {
        {0, 0, 200000}, {0, 60, 150000}, {1, 0, 200000}, {3, 40, 200000}, {10, 1234, 5000}};
    for (const Case& c : cases) {
        bool markets = c.markets >= 1;
        // An event could change the money or print text, so its roll, 4, is kept out.
        double clock = SettleClock(markets, [](const SettleDraws& d) { return d.event != 4; });
        SettleDraws d = DrawsAt(clock, markets);
        // The same r raises the income and is added to the cost. With two separate rolls in
        // SettleDay this sum would not come out.
        double expected = c.money + c.markets * 2.0 * d.r * c.points;
        if (markets) expected -= std::floor(d.costDraw * 3000 * c.markets) + d.r;

        game = GameState{};
        game.marketCount = c.markets;
        game.totalPoints = c.points;
        game.money = c.money;
        EXPECT_FALSE(Settle({}, clock)) << c.markets << " markets";
        EXPECT_EQ(game.money, expected) << c.markets << " markets, " << c.points << " points";
        EXPECT_EQ(ScreenText(), Screen({})) << "a day without an event shows nothing";
    }
}

TEST_F(DayTest, MoneyAtZeroOrBelowEndsTheGameWithItsPictureAndSound) {
    double clock = SettleClock(true, [](const SettleDraws& d) { return d.event != 4; });
    SettleDraws d = DrawsAt(clock, true);
    // The cost for one market. The game below has no points, so there is no income and this is the
    // whole change in its money.
    double cost = std::floor(d.costDraw * 3000) + d.r;
    struct Case {
        double money;
        bool over;
    };
    // The three cases lie around the limit: the cost plus 1 leaves 1 and the game goes on, exactly
    // the cost leaves 0 and ends it, and 1 leaves zero or less.
    for (const Case& c : {Case{cost + 1, false}, Case{cost, true}, Case{1, true}}) {
        game = GameState{};
        game.marketCount = 1;
        game.day = 7;
        game.money = c.money;
        game.quitRequested = 1;
        game.competitorScore[1] = 5;
        PutGameOverFiles();
        std::vector<std::string> keys;
        // Only a lost game waits at its picture, and the x and Esc come before the Enter that
        // leaves it.
        if (c.over) keys = {"x", KEY_ESC, KEY_ENTER};
        EXPECT_EQ(Settle(keys, clock), c.over) << "money " << c.money;
        if (!c.over) {
            EXPECT_EQ(game.money, 1);
            continue;
        }
        EXPECT_EQ(CurrentScreenMode(), MODE_PICTURE);
        EXPECT_EQ(FramePixels()[0], GAME_OVER_MARK);
        EXPECT_EQ(FramePixels()[15], GAME_OVER_MARK);
        ASSERT_EQ(CardBlocks().size(), 1u);
        // No correction for the card is needed here: 1000000 / 10000 is exactly 100, so the time
        // constant meets this rate.
        EXPECT_EQ(CardBlocks()[0].rate, 10000);
        EXPECT_EQ(CardBlocks()[0].bytes, GAME_OVER_SAMPLES);
        // The end of the game puts back the starting values, the quit request included, so that
        // the caller finds a state ready for a new game.
        EXPECT_EQ(game.day, 0);
        EXPECT_EQ(game.marketCount, 0);
        EXPECT_EQ(game.money, 200000);
        EXPECT_EQ(game.quitRequested, 0);
        EXPECT_EQ(game.competitorScore[1], 5) << "no growth after the game is over";
    }
}

TEST_F(DayTest, CompetitorsGrowByOneToTwelveOnAGrowthDayOnly) {
    for (bool growthDay : {true, false}) {
        // Without markets the money stays at the 1000 set below, so the game cannot end before the
        // competitors' turn.
        double clock = SettleClock(false, [&](const SettleDraws& d) {
            return d.event != 4 && (d.growth == 2) == growthDay;
        });
        SettleDraws d = DrawsAt(clock, false);
        game = GameState{};
        game.money = 1000;
        // Each competitor starts from another score, so a step booked to the wrong one shows up.
        for (int n = 1; n <= COMPETITOR_COUNT; n++)
            game.competitorScore[n] = float(100 * n);
        EXPECT_FALSE(Settle({}, clock));
        for (int n = 1; n <= COMPETITOR_COUNT; n++) {
            float gain = game.competitorScore[n] - float(100 * n);
            if (growthDay) {
                EXPECT_EQ(gain, d.steps[n]) << "competitor " << n;
                EXPECT_GE(gain, 1) << "competitor " << n;
                EXPECT_LE(gain, 12) << "competitor " << n;
            } else {
                EXPECT_EQ(gain, 0) << "competitor " << n;
            }
        }
    }
}

TEST_F(DayTest, AnEventDayShowsTheEventAndRedrawsTheMainScreen) {
    // An event day whose event is the inheritance (the event's own roll
    // follows the day's event roll).
    double clock = ClockFor([] {
        // Both rolls must fit: 4 out of 20 makes it an event day, and after a new Randomize a 2
        // out of 6 picks the inheritance. A time with only the first would bring some other event.
        Randomize();
        if (Dice(20) != 4) return false;
        Randomize();
        return Dice(6) == 2;
    });
    game = GameState{};
    game.companyName = "Ketju";
    game.day = 2;
    game.money = 300000;
    game.actionsLeft = 1;
    // The inheritance adds 50000 to the 300000, and with no market nothing is taken off. The
    // event's text waits for Enter, after which the whole main screen has to be back with the new
    // sum.
    EXPECT_FALSE(Settle({"x", KEY_ENTER}, clock));
    EXPECT_EQ(ScreenText(), MainScreen("Ketju", " 2", " 0", " 350000", "1"));
}

TEST_F(DayTest, FirstDayOpensWithTheStartingMoneyAndThreeActions) {
    Start(Join(NewGameKeys(), {KEY_STOP}));
    RunToStop(PlayGame);
    EXPECT_EQ(ScreenText(), MainScreen("Ketju", " 1", " 0", " 200000", "3"));
    EXPECT_NE(ScreenText().find("\nAikaa jäljellä tänä päivänä:  3  / 3\n"), std::string::npos);
    EXPECT_EQ(ScreenAttribute(1, 19), 7);
    EXPECT_EQ(ScreenAttribute(4, 20), 7);
    EXPECT_EQ(ScreenAttribute(9, 1), 2);
    EXPECT_EQ(ScreenAttribute(9, 31), 2);
}

// A finished game leaves nothing behind for the next one.
TEST_F(DayTest, EveryGameStartsFromTheAllZeroState) {
    // The leftovers are put in by hand, in the shops, scores, day and money alike, so that a field
    // PlayGame forgets to clear is caught below.
    game.companyName = "Vanha";
    game.totalPoints = 90;
    game.shopTown[1] = 3;
    game.shopPoints[1] = 90;
    for (int n = 1; n <= COMPETITOR_COUNT; n++)
        game.competitorScore[n] = 40;
    game.day = 5;
    game.money = 12;
    Start(Join(NewGameKeys(), {KEY_STOP}));
    RunToStop(PlayGame);
    EXPECT_EQ(game.day, 1);
    EXPECT_EQ(game.money, 200000);
    EXPECT_EQ(game.marketCount, 0);
    EXPECT_EQ(game.actionsLeft, 3);
    EXPECT_EQ(game.totalPoints, 0);
    // Shop slots count from 1 up to and including MAX_SHOPS.
    for (int n = 1; n <= MAX_SHOPS; n++) {
        EXPECT_EQ(game.shopTown[n], 0) << "slot " << n;
        EXPECT_EQ(game.shopPoints[n], 0) << "slot " << n;
    }
    for (int n = 1; n <= COMPETITOR_COUNT; n++)
        EXPECT_EQ(game.competitorScore[n], 0);
}

TEST_F(DayTest, EnterEndsTheDayWithActionsLeftAndTheNextDayComes) {
    // With no event and no market the settlement changes no money, so the second day shows the
    // same 200000 with its three actions restored.
    double clock = SettleClock(false, [](const SettleDraws& d) { return d.event != 4; });
    Start(Join(NewGameKeys(), {KEY_ENTER, KEY_STOP}), clock);
    RunToStop(PlayGame);
    EXPECT_EQ(ScreenText(), MainScreen("Ketju", " 2", " 0", " 200000", "3"));
}

TEST_F(DayTest, KeysWithoutAnActionCostNothingAndDrawNothing) {
    game.companyName = "Ketju";
    game.day = 3;
    game.money = 5;
    // The digits 1 to 4 are missing because they are the day's actions; Enter and Esc are missing
    // because they end the day.
    std::vector<std::string> keys = {"0",
                                     "5",
                                     "6",
                                     "7",
                                     "8",
                                     "9",
                                     "a",
                                     "Q",
                                     " ",
                                     KEY_TAB,
                                     KEY_BACKSPACE,
                                     ExtendedKey('H'),
                                     ExtendedKey(';')};
    Start(Join(keys, {KEY_STOP}));
    // RunDay raises the day from 3 to 4 before it reads a key. The starting money is therefore not
    // set and the 5 stays.
    RunToStop([this] {
        ShowMainScreen();
        RunDay();
    });
    EXPECT_EQ(game.actionsLeft, 3);
    EXPECT_EQ(game.money, 5) << "only day 1 sets the starting money";
    EXPECT_EQ(ScreenText(), MainScreen("Ketju", " 4", " 0", " 5", "3"));
}

TEST_F(DayTest, TheThirdActionEndsTheDayWithoutAKey) {
    game.companyName = "Ketju";
    game.money = 1000;
    // Competitor list, shop editing left with Esc, shop list.
    Start({"4", KEY_ENTER, "3", KEY_ESC, "2", KEY_ENTER});
    RunToEnd([this] {
        ShowMainScreen();
        RunDay();
    });
    EXPECT_EQ(game.actionsLeft, 0);
    EXPECT_EQ(game.day, 1);
    // The day went from 0 to 1, so the 1000 set above gave way to the starting money.
    EXPECT_EQ(game.money, 200000);
    EXPECT_EQ(ScreenText(), MainScreen("Ketju", " 1", " 0", " 200000", "0"));
}

TEST_F(DayTest, EscEndsTheDayInThePictureModeAndTheGameAfterItsSettlement) {
    // First RunDay alone: Esc only sets the request and changes the mode, and the three actions
    // remain. Ending the game is left to PlayGame, which the second half runs.
    Start({KEY_ESC});
    RunToEnd(RunDay);
    EXPECT_EQ(game.quitRequested, 1);
    EXPECT_EQ(game.actionsLeft, 3);
    EXPECT_EQ(CurrentScreenMode(), MODE_PICTURE);

    double clock =
        SettleClock(false, [](const SettleDraws& d) { return d.event != 4 && d.growth == 2; });
    // Clears the quit request that the first half left set.
    game = GameState{};
    Start(Join(NewGameKeys(), {KEY_ESC}), clock);
    RunToEnd(PlayGame);
    EXPECT_EQ(CurrentScreenMode(), MODE_PICTURE);
    EXPECT_EQ(game.quitRequested, 0);
    EXPECT_EQ(game.day, 0);
    EXPECT_EQ(game.money, 200000);
    // PlayGame sets the scores to zero at its start and a growth step is at least 1. On this
    // growth day a score of 1 or more can only come from the settlement after Esc.
    EXPECT_GE(game.competitorScore[1], 1) << "the day of the Esc was still settled";
}

}  // namespace
