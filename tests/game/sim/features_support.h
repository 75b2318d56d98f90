// Helpers for the scenario tests of founding, departments, events and lists:
// a fresh emulated PC in a temporary folder, a fresh game state, whole
// expected screens, and frozen clocks chosen for the draws a test needs.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/platform/platform.h"
#include "game/platform/test_platform.h"
#include "game/sim/game_state.h"
#include "tests/support/test_support.h"

using namespace tavarix;

class SimScenario : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder.empty());
        game = GameState{};
    }

    // A fresh PC with the script and the frozen time of day.
    void Start(const std::vector<std::string>& keys, double clockSeconds = 43200) {
        TestPlatformOptions options;
        options.folder = folder;
        options.keys = keys;
        options.clockSeconds = clockSeconds;
        options.onFailure = [](const std::string& message) { ADD_FAILURE() << message; };
        StartTestPlatform(options);
    }

    // An empty picture with a black palette, enough for ShowPicture.
    void PutPicture(const std::string& base) {
        std::ofstream pal(folder + "/" + base + ".PAL");
        for (int i = 0; i < 768; i++)
            pal << "0\n";
        std::ofstream kuv(folder + "/" + base + ".KUV", std::ios::binary);
        const char header[7] = {0, 0, char(0xA0), 0, 0, 0, 0};
        kuv.write(header, sizeof header);
    }

    // The first frozen time of day from `from` on at which probe, run on a
    // fresh PC right after the start, returns true. The probe makes the same
    // draws in the same order as the screen under test, so starting the test
    // at that time leads the screen down the path the probe asked for.
    double ClockFor(const std::function<bool()>& probe, double from = 1000) {
        for (double seconds = from; seconds < from + 5000; seconds += 1) {
            Start({}, seconds);
            if (probe()) return seconds;
        }
        ADD_FAILURE() << "no time of day gives the draws asked for";
        return from;
    }

    TempFolder temp{"sim_test"};
    std::string folder = temp.path.string();
};

// Runs the function; expects it to return with every scripted key read.
inline void RunToEnd(const std::function<void()>& screen) {
    ScenarioResult result = RunScenario(screen);
    EXPECT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
    EXPECT_EQ(KeysLeft(), 0u);
}

// Runs the function until it reads KEY_STOP.
inline void RunToStop(const std::function<void()>& screen) {
    ScenarioResult result = RunScenario(screen);
    EXPECT_EQ(result.outcome, SCENARIO_STOPPED) << result.message;
}

// The first event draw after a reseed: the one RandomEvent makes.
inline std::function<bool()> EventIs(
    int event, const std::function<bool()>& then = [] { return true; }) {
    return [=] {
        Randomize();
        return Dice(6) == event && then();
    };
}

// The next draw after a reseed.
inline std::function<bool()> NextReseededDieIs(
    int sides, int face, const std::function<bool()>& then = [] { return true; }) {
    return [=] {
        Randomize();
        return Dice(sides) == face && then();
    };
}

// The town list as the screens show it.
inline const std::vector<std::string> kTownRows = {
    "1. Utsjoki     -    hiljainen, väkivallaton",
    "2. Raisio      -    melko hiljainen, melko väkivaltainen",
    "3. Hesa        -    ruuhkainen, väkivaltainen",
    "4. Tampere     -    melko ruuhkainen, terrorisminen",
    "5. Vaasa       -    melko ruuhkainen, paljon nuorisoa",
    "6. Oulu        -    melko ruuhkainen, väkivallaton",
};

// A whole screen as ScreenText gives it: the rows given (trailing blanks
// dropped, as ScreenText drops them), then empty rows.
inline std::string Screen(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows)
        text += row.substr(0, row.find_last_not_of(' ') + 1) + "\n";
    for (size_t n = rows.size(); n < 25; n++)
        text += "\n";
    return text;
}

// The rows of the main game screen as DrawMainLabels and ShowStatus leave
// it; the values are given as the screen shows them (numbers with their
// leading blank). With every value empty and no actions line, the rows are
// the labels alone, as DrawMainLabels draws them.
inline std::vector<std::string> MainScreenRows(const std::string& name, const std::string& day,
                                               const std::string& markets, const std::string& money,
                                               const std::string& actions) {
    return {
        "           Nimi:  " + name,
        "          Päivä: " + day,
        "       Marketit: " + markets,
        "        Fyrkkaa: " + money,
        "",
        "",
        "",
        "",
        actions.empty() ? "" : "Aikaa jäljellä tänä päivänä:  " + actions + "  / 3",
        "",
        "",
        "1. Perusta uusi liike",
        "2. Näytä liiketiedot",
        "3. Muokkaa liikettä",
        "4. Kilpailijalista",
        "",
        " Enter    siirry seuraavaan päivään       Esc    Lopetus",
    };
}

inline std::string MainScreen(const std::string& name, const std::string& day,
                              const std::string& markets, const std::string& money,
                              const std::string& actions) {
    return Screen(MainScreenRows(name, day, markets, money, actions));
}
