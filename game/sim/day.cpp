// One whole game: days of up to three actions, each followed by the day's
// settlement (event, income, cost, game-over test, competitor growth).
#include <cmath>

#include "game/media/media.h"
#include "game/platform/language.h"
#include "game/platform/platform.h"
#include "game/sim/game_state.h"

namespace tavarix {

namespace {

const int EVENT_SIDES = 20;
const int EVENT_FACE = 4;
const int INCOME_SIDES = 100;
const double INCOME_FACTOR = 2;
const double COST_FACTOR = 3000;
const int GROWTH_SIDES = 3;
const int GROWTH_FACE = 2;
const int GROWTH_STEP_SIDES = 12;
const int GAME_OVER_RATE = 10000;

// Everything a finished game leaves behind goes back to the start values.
void EndGame() {
    game.day = 0;
    game.marketCount = 0;
    game.money = STARTING_MONEY;
    game.quitRequested = 0;
}

// The value of a key as a number: a digit gives its digit, anything else 0.
int KeyValue(const std::string& k) {
    if (k.size() == 1 && k[0] >= '0' && k[0] <= '9') return k[0] - '0';
    return 0;
}

}  // namespace

double DayIncome(double marketCount, double r, double totalPoints) {
    return marketCount * INCOME_FACTOR * r * totalPoints;
}

double DayCost(double marketCount, double draw, double r) {
    if (marketCount < 1) return 0;
    return std::floor(draw * COST_FACTOR * marketCount) + r;
}

void PlayGame() {
    // Every game starts from the state of the program's first one, so no
    // shop, point or competitor score of a finished game carries over.
    game = GameState{};
    game.actionsLeft = ACTIONS_PER_DAY;
    NewGame();
    for (;;) {
        if (game.quitRequested == 1) {
            EndGame();
            return;
        }
        RunDay();
        if (SettleDay()) return;
    }
}

void RunDay() {
    game.actionsLeft = ACTIONS_PER_DAY;
    game.day = game.day + 1;
    if (game.day == 1) game.money = STARTING_MONEY;
    ShowStatus();
    for (;;) {
        if (game.actionsLeft == 0) return;
        std::string k = Inkey();
        if (k.empty()) continue;
        if (k == host::TEXT_ESC) {
            SetScreenMode(MODE_PICTURE);
            game.quitRequested = 1;
            return;
        }
        // An action costs one of the day's three whatever it then does.
        int action = KeyValue(k);
        if (action >= 1 && action <= 4) {
            game.actionsLeft = game.actionsLeft - 1;
            if (action == 1) {
                FoundMarket();
            } else if (action == 2) {
                ShowShopList();
            } else if (action == 3) {
                EditShop();
                RedrawMainScreen();
            } else {
                ShowCompetitors();
            }
        }
        if (k == host::TEXT_ENTER) return;
    }
}

bool SettleDay() {
    Randomize();
    if (Dice(EVENT_SIDES) == EVENT_FACE) RandomEvent();

    Randomize();
    double r = Dice(INCOME_SIDES);
    game.money = game.money + DayIncome(game.marketCount, r, game.totalPoints);

    Randomize();
    // The cost's draw is made only when there is a cost to draw.
    if (game.marketCount >= 1) game.money = game.money - DayCost(game.marketCount, Rnd(), r);

    if (game.money <= 0) {
        SetScreenMode(MODE_PICTURE);
        ShowPicture("G-OVER");
        PlayWave("G-OVER.WAV", GAME_OVER_RATE);
        WaitForEnter();
        EndGame();
        return true;
    }

    Randomize();
    if (Dice(GROWTH_SIDES) == GROWTH_FACE) {
        for (int n = 1; n <= COMPETITOR_COUNT; n++) {
            game.competitorScore[n] =
                float(double(game.competitorScore[n]) + Dice(GROWTH_STEP_SIDES));
        }
    }
    return false;
}

void ShowStatus() {
    const std::string blanks(36, ' ');
    Locate(1, 19);
    Print(blanks, PRINT_NEWLINE);
    for (int row = 2; row <= 7; row++) {
        Locate(row, 18);
        Print(blanks, PRINT_NEWLINE);
    }
    Locate(1, 19);
    Print(game.companyName, PRINT_NEWLINE);
    Locate(2, 18);
    PrintNumber(game.day, PRINT_NEWLINE);
    Locate(3, 18);
    PrintNumber(game.marketCount, PRINT_NEWLINE);
    Locate(4, 18);
    PrintMoney(game.money, PRINT_NEWLINE);
    SetColor(2);
    Locate(9, 0);
    Print(Translate("Aikaa jäljellä tänä päivänä: "), PRINT_STAY);
    PrintNumber(game.actionsLeft, PRINT_STAY);
    Print(" / 3", PRINT_NEWLINE);
    SetColor(7);
}

}  // namespace tavarix
