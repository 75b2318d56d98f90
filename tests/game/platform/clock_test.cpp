// Time of day, the reseed within one tick, and reproducible sequences.
#include "tests/game/platform/fixture.h"

using namespace tavarix;

namespace {

using ClockTest = PlatformTest;

std::vector<double> Draws(int n) {
    std::vector<double> draws;
    for (int i = 0; i < n; i++)
        draws.push_back(Rnd());
    return draws;
}

TEST_F(ClockTest, TheClockTicks18Point2TimesASecond) {
    SetClockSeconds(100);
    EXPECT_EQ(ClockTicks(), 1820);
    EXPECT_DOUBLE_EQ(TimerSeconds(), 100);
    // 100.05 * 18.2 = 1820.91 is still tick 1820, while 100.06 * 18.2 = 1821.09 has reached the
    // next; the fraction is dropped.
    SetClockSeconds(100.05);
    EXPECT_EQ(ClockTicks(), 1820);  // still the same tick
    SetClockSeconds(100.06);
    EXPECT_EQ(ClockTicks(), 1821);
}

TEST_F(ClockTest, TwoReseedsInOneTickContinueTheSequence) {
    Randomize();
    std::vector<double> straight = Draws(6);

    Restart();
    Randomize();
    std::vector<double> split = Draws(3);
    Randomize();  // the same tick: the generator runs on
    std::vector<double> rest = Draws(3);
    split.insert(split.end(), rest.begin(), rest.end());
    EXPECT_EQ(split, straight);
}

TEST_F(ClockTest, AReseedInALaterTickSeedsFromTheTime) {
    Randomize();
    Draws(5);
    // One second is about 18 ticks, so this call reseeds.
    SetClockSeconds(options_.clockSeconds + 1);
    Randomize();
    std::vector<double> later = Draws(4);

    // Starts a machine at that same later time without the five draws before it. Equal sequences
    // show that the seed depends on the time and not on earlier draws.
    options_.clockSeconds += 1;
    Restart();
    Randomize();
    EXPECT_EQ(Draws(4), later);
}

TEST_F(ClockTest, AFrozenClockGivesTheSameSequenceEveryRun) {
    std::vector<int> runs[2];
    for (std::vector<int>& dice : runs) {
        Restart();
        // The clock stands still, so all 50 groups fall within one tick.
        for (int group = 0; group < 50; group++) {
            Randomize();
            dice.push_back(Dice(6));
            dice.push_back(Dice(3));
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
    // Reseeding before every roll no longer pins the die to one face.
    std::vector<int> seen(7, 0);
    // Rolls of the six-sided die are at the even positions, with the three-sided ones between
    // them.
    for (size_t i = 0; i < runs[0].size(); i += 2)
        seen[runs[0][i]]++;
    for (int face = 1; face <= 6; face++)
        EXPECT_GT(seen[face], 0) << "face " << face;
}

TEST_F(ClockTest, DrawsAndIntStayInRange) {
    Randomize();
    for (int i = 0; i < 10000; i++) {
        double r = Rnd();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        int d = Dice(6);
        ASSERT_GE(d, 1);
        ASSERT_LE(d, 6);
    }
    EXPECT_EQ(Int(2.7), 2);
    // Int rounds down, not towards zero, so -2.5 becomes -3.
    EXPECT_EQ(Int(-2.5), -3);
    EXPECT_EQ(Int(4), 4);
}

}  // namespace
