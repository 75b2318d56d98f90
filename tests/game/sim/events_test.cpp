// Random events: each event reached through a frozen time of day that gives
// its draws, and the share of each event over many settled days.
#include <map>

#include "game/sim/features.h"
#include "tests/game/sim/features_support.h"

using namespace tavarix;

namespace {

// Plays the evening events of the game and checks the screens, money and names they leave. A probe
// describes the wanted draws, ClockFor finds a time of day that gives them, and Run starts the
// event at that time with a script of keys, either stopping at a KEY_STOP or going on until the
// event returns. The tests therefore often run an event twice, once for its screen and once for
// its result, and set the money again where the first run may have changed it. The last test
// instead settles thousands of evenings in one run of draws and counts the events.
class RandomEventTest : public SimScenario {
  protected:
    // Day 3, three markets and no actions left are the " 3", " 3" and "0" that the MainScreen
    // comparisons expect. The money is left to each test, because the outcome of several events
    // turns on it.
    void SetUp() override {
        SimScenario::SetUp();
        game.companyName = "Tavarix";
        game.day = 3;
        game.marketCount = 3;
        game.actionsLeft = 0;
    }
    // Runs RandomEvent at the time of day the probe picks, with the keys.
    void Run(const std::function<bool()>& probe, const std::vector<std::string>& keys) {
        double clock = ClockFor(probe);
        Start(keys, clock);
        // An empty script also means running to the end, and it is tested first because back()
        // needs at least one key.
        if (keys.empty() || keys.back() != KEY_STOP) {
            RunToEnd(RandomEvent);
        } else {
            RunToStop(RandomEvent);
        }
    }
};

TEST_F(RandomEventTest, TaxPaidLeavesTheRestAndSaysHowMuch) {
    game.money = 100000;
    Run(EventIs(1), {KEY_STOP});
    EXPECT_EQ(ScreenText(), Screen({
                                "Verokarhu on nälkäinen, joten hän ottaa mahtavan veron.",
                                "Vero on 50 000 markkaa... Aivan, viisikymmentä tonnia.",
                                "Onneksi kukkarostasi löytyy sen verran rahaa...",
                                "Nyt sinulla on 50000  markkaa rahaa.",
                            }));
    EXPECT_EQ(game.money, 50000);

    // The stopped run has already taken the tax, as the check above shows. Without a new 100000
    // the second run would begin with 50000 and end in the seizure.
    game.money = 100000;
    Run(EventIs(1), {"k", KEY_ENTER});
    EXPECT_EQ(ScreenText(), MainScreen("Tavarix", " 3", " 3", " 50000", "0"));
    EXPECT_EQ(game.money, 50000);
}

// Exactly 50000 is not enough: the tax is paid only by a player who has more. The seizure leaves
// the money as it was, so it is set once for all the runs.
TEST_F(RandomEventTest, TaxWithExactlyTheTaxSeizesAndAsksToQuit) {
    PutPicture("QUIT");
    PutPicture("GBYE");
    game.money = 50000;
    Run(EventIs(1), {KEY_STOP});
    EXPECT_EQ(ScreenText(), Screen({
                                "Verokarhu on nälkäinen, joten hän ottaa mahtavan veron.",
                                "Vero on 50 000 markkaa... Aivan, viisikymmentä tonnia.",
                                "Sinulla ei ole viittäkymmentä tonnia!",
                                "Mikä häpeä! Ulosottomies ulosmittaa yhtiösi",
                                "pakkohuutokauppaa varten...",
                            }));

    // Declined: the quit picture waits for Enter, then the game goes on in
    // the text mode with the money unchanged.
    Run(EventIs(1), {KEY_ENTER, "e", KEY_STOP});
    // After the "e" the run is held at the wait for Enter, before the text mode comes back.
    EXPECT_EQ(CurrentScreenMode(), MODE_PICTURE);
    Run(EventIs(1), {KEY_ENTER, "x", "E", KEY_ENTER});
    EXPECT_EQ(CurrentScreenMode(), MODE_TEXT);
    EXPECT_EQ(ScreenText(), MainScreen("Tavarix", " 3", " 3", " 50000", "0"));
    EXPECT_EQ(game.money, 50000);

    // Confirmed: the program ends.
    double clock = ClockFor(EventIs(1));
    Start({KEY_ENTER, "k", KEY_ENTER}, clock);
    // RunScenario is called directly because its result is needed: the program is to end inside
    // the event with status 0, not return from it.
    ScenarioResult result = RunScenario(RandomEvent);
    EXPECT_EQ(result.outcome, SCENARIO_ENDED) << result.message;
    EXPECT_EQ(result.status, 0);
}

TEST_F(RandomEventTest, TaxDeclinedAfterEscStaysOnThePictureScreen) {
    // An evening after Esc is already settled on the picture screen, and the
    // menu that follows expects it.
    PutPicture("QUIT");
    game.money = 0;
    double clock = ClockFor(EventIs(1));
    Start({KEY_ENTER, "e", KEY_ENTER}, clock);
    // This must come between Start and the run so that the event finds the picture mode, which is
    // why the Run helper is not used.
    SetScreenMode(MODE_PICTURE);
    RunToEnd(RandomEvent);
    EXPECT_EQ(CurrentScreenMode(), MODE_PICTURE);
    EXPECT_EQ(game.money, 0);
}

TEST_F(RandomEventTest, InheritanceAddsFiftyThousand) {
    game.money = 1234;
    Run(EventIs(2), {KEY_STOP});
    EXPECT_EQ(ScreenText(), Screen({
                                "Omaisesi kuolee.",
                                "Hän oli testamentannut omaisuutensa sinulle.",
                                "Hänellä oli eläessään 50 000 markkaa säästöjä.",
                            }));
    // The stopped run may already have added the inheritance, so the sum starts anew: 1234 + 50000
    // = 51234.
    game.money = 1234;
    Run(EventIs(2), {"k", KEY_ENTER});
    EXPECT_EQ(game.money, 51234);
}

// The question names a price for each shop, but the charge is a single 50000: with three markets,
// 60000 drops to 10000.
TEST_F(RandomEventTest, AlarmsCostFiftyThousandInAll) {
    game.money = 60000;
    Run(EventIs(3), {KEY_STOP});
    EXPECT_EQ(ScreenText(), Screen({
                                "Murtohälyttimet ovat vanhentuneet.",
                                "Uudet maksavat 50 000 markkkaa / liike",
                                "Hankitaanko uudet (k/e)?",
                            }));

    struct Case {
        double money;
        std::vector<std::string> keys;
        double moneyAfter;
    };
    // Keys other than the answers are passed over, as "x" and Enter are in the first case. In the
    // last case 50000 does not buy alarms costing 50000; as with the tax, the player must have
    // more.
    const Case cases[] = {
        {60000, {"x", KEY_ENTER, "k"}, 10000},  // no wait for Enter follows
        {60000, {"K"}, 10000},
        {60000, {"e"}, 60000},
        {60000, {"E"}, 60000},
        {50000, {"k", KEY_ENTER}, 50000},  // "Rahasi eivät riitä." and a wait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("money " + std::to_string(c.money) + " key " + c.keys.back());
        game.money = c.money;
        Run(EventIs(3), c.keys);
        EXPECT_EQ(game.money, c.moneyAfter);
    }

    game.money = 50000;
    Run(EventIs(3), {"k", KEY_STOP});
    EXPECT_EQ(ScreenText(), Screen({
                                "Murtohälyttimet ovat vanhentuneet.",
                                "Uudet maksavat 50 000 markkkaa / liike",
                                "Hankitaanko uudet (k/e)?",
                                "Rahasi eivät riitä.",
                            }));
}

TEST_F(RandomEventTest, AcceptedSponsorRenamesTheCompanyAtOnce) {
    game.money = 200000;
    auto probe = EventIs(4, NextReseededDieIs(3, 2, NextReseededDieIs(3, 3)));
    Run(probe, {KEY_STOP});
    EXPECT_EQ(ScreenText(), Screen({
                                "japanilainen He Ro I Ni haluaa sponsoroida yhtiötäsi, jos "
                                "yhtiön nimeksi",
                                "muutetaan Mi Ni Vän Kä. Suostutko tähän (k/e)?",
                            }));

    Run(probe, {KEY_ENTER, "K"});
    EXPECT_EQ(ScreenText(), MainScreen("Mi Ni Vän Kä", " 3", " 3", " 300000", "0"));
    // The name is kept in CP437, so the expected text is converted before comparing. "Tavarix"
    // needs no conversion, its letters being the same bytes in both encodings.
    EXPECT_EQ(game.companyName, "Mi Ni Vän Kä"_cp437);

    // The accepted offer above has changed both the name and the money. Another pair of dice is
    // used here, and declining must leave both as they are.
    game.companyName = "Tavarix";
    game.money = 200000;
    Run(EventIs(4, NextReseededDieIs(3, 1, NextReseededDieIs(3, 1))), {"e"});
    EXPECT_EQ(game.companyName, "Tavarix");
    EXPECT_EQ(game.money, 200000);
}

TEST_F(RandomEventTest, TakeoverOfferIsMarketsTimesMoneyPlusAHundred) {
    game.money = 200000;
    // Buyer 5 is the event's own spelling, with a small y.
    auto probe = EventIs(5, NextReseededDieIs(7, 5));
    Run(probe, {KEY_STOP});
    EXPECT_EQ(ScreenText(), Screen({
                                "Kilpaileva yhtiö RuWu-yhtymä haluaa ostaa yhtiösi.",
                                "Yhtiö ostaisi yhtiösi 600100 markalla.",
                                "Suostutko kauppaan (k/e)?",
                            }));

    Run(probe, {"k"});
    // 200000 plus the offer of 600100. The player is paid, yet the market count stays at 3.
    EXPECT_EQ(game.money, 800100);
    EXPECT_EQ(game.marketCount, 3);

    // The offer grows with the money: from the 800100 just reached it would be 2400400 instead of
    // the 600100 expected below.
    game.money = 200000;
    Run(probe, {"E", KEY_STOP});
    EXPECT_EQ(ScreenText(), Screen({
                                "Kilpaileva yhtiö RuWu-yhtymä haluaa ostaa yhtiösi.",
                                "Yhtiö ostaisi yhtiösi 600100 markalla.",
                                "Suostutko kauppaan (k/e)?",
                                "- No ainakin kannatti yrittää, kilpailevan yhtiön pomo sanoo.",
                            }));
    Run(probe, {"e", KEY_ENTER});
    EXPECT_EQ(game.money, 200000);
}

// A number is printed with a blank or a minus in front and a blank behind. Floats near 123456789
// lie 8 apart, so that offer is held, and printed, as 123456792; 12345678 is below 2^24 and stays
// exact.
TEST(OfferTextTest, LargeOffersPrintAsTheWholeSinglePrecisionValue) {
    struct Case {
        float offer;
        const char* text;
    };
    const Case cases[] = {
        {100, " 100 "},
        {600100, " 600100 "},
        {9999999, " 9999999 "},
        {12345678.0f, " 12345678 "},
        {123456789.0f, " 123456792 "},
        {-20000000.0f, "-20000000 "},
        {-300, "-300 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OfferText(c.offer), c.text) << "offer " << c.offer;
}

TEST_F(RandomEventTest, BurglaryHasThreeOutcomes) {
    auto takes = EventIs(6, NextReseededDieIs(3, 1));
    auto caught = EventIs(6, [] {
        Randomize();
        return Dice(3) != 1 && Dice(3) == 2;
    });
    // Neither roll succeeds, for example 2 and then 1. This outcome has no message and no wait, so
    // its run below needs no keys and ends on the main screen.
    auto unseen = EventIs(6, [] {
        Randomize();
        return Dice(3) != 1 && Dice(3) != 2;
    });

    game.money = 70000;
    Run(takes, {KEY_STOP});
    EXPECT_EQ(ScreenText(), Screen({
                                "Murtovaras murtautui päämajaasi yöllä.",
                                "Hän pöllisi kaikki rahat.",
                                "Varasta ei kuitenkaan saatu kiinni.",
                            }));
    Run(takes, {KEY_ENTER});
    EXPECT_EQ(game.money, 0);

    game.money = 70000;
    Run(caught, {KEY_STOP});
    EXPECT_EQ(ScreenText(), Screen({
                                "Murtovaras yritti murtautua päämajaasi yöllä,",
                                "mutta hänet saatiin kiinni turvakamerojen ja",
                                "murtohälyttimien ansiosta.",
                            }));
    Run(caught, {KEY_ENTER});
    EXPECT_EQ(game.money, 70000);

    Run(unseen, {});
    EXPECT_EQ(ScreenText(), MainScreen("Tavarix", " 3", " 3", " 70000", "0"));
    EXPECT_EQ(game.money, 70000);
}

class EventShareTest : public SimScenario {};

TEST_F(EventShareTest, EachEventComesOnAboutOneEventDayInSix) {
    // Many evenings of one game with a frozen clock: every reseed falls in
    // the same tick, so the draws run on as one sequence. Each evening's
    // event shows in what it does with these keys and this money.
    PutPicture("G-OVER");
    Start({});
    std::map<std::string, int> seen;
    const int days = 6000;
    for (int day = 0; day < days; day++) {
        // A million always covers the tax and the alarms. With no markets the takeover pays 0
        // times the money plus 100, a change that no other event makes.
        game.money = 1000000;
        game.marketCount = 0;
        game.companyName = "Tavarix";
        SetScreenMode(MODE_TEXT);
        // The main screen from an earlier evening would otherwise still be there, and a day
        // without an event would pass for one.
        ClearScreen();
        // The "k" accepts any offer and the Enters end the waits. What is left over helps to tell
        // the events apart.
        AddKeys({"k", KEY_ENTER, KEY_ENTER});
        bool over = false;
        ScenarioResult result = RunScenario([&] { over = SettleDay(); });
        ASSERT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
        size_t left = KeysLeft();
        double change = game.money - 1000000;
        std::string event;
        if (over) {
            // The game is over when the burglar has taken everything; none of the other events
            // empties a purse of a million.
            event = "burglary";
        } else if (ScreenRow(1).find("Nimi:") == std::string::npos) {
            // The main screen is drawn again only after an event, so without its label nothing
            // happened this evening.
            event = "";
        } else if (change == -50000) {
            // Both cost 50000. The tax uses up the "k" and one Enter, leaving one key, while
            // bought alarms end on the "k" and leave two.
            event = left == 1 ? "tax" : "alarms";
        } else if (change == 50000) {
            event = "inheritance";
        } else if (change == 100000) {
            event = "sponsor";
        } else if (change == 100) {
            event = "takeover";
        } else if (change == 0) {
            // The main screen came back but the money is untouched: the burglar was caught or went
            // away unseen.
            event = "burglary";
        } else {
            ADD_FAILURE() << "day " << day << ": money changed by " << change;
        }
        if (!event.empty()) seen[event]++;
        // Unused keys, all three after a day without an event, would otherwise answer the next
        // evening's questions and upset its key count.
        ASSERT_EQ(RunScenario([] {
                      while (KeysLeft() > 0)
                          Inkey();
                  }).outcome,
                  SCENARIO_RETURNED);
    }
    int eventDays = 0;
    for (const auto& [event, count] : seen)
        eventDays += count;
    // One evening in twenty on average: 300 of 6000.
    EXPECT_GT(eventDays, 200);
    EXPECT_LT(eventDays, 400);
    for (const char* event : {"tax", "inheritance", "alarms", "sponsor", "takeover", "burglary"}) {
        // With 300 event days the limits are 25 and 100, around an expected 50. An event that
        // never came is read from the map as 0 and fails here.
        EXPECT_GT(seen[event], eventDays / 6 / 2) << event;
        EXPECT_LT(seen[event], eventDays / 6 * 2) << event;
    }
}

}  // namespace
