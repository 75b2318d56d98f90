// Founding a market: the ten-market limit, the price, the town, the
// departments, and the gas station with its café question.
#include "game/platform/language.h"
#include "game/platform/platform.h"
#include "game/sim/features.h"
#include "game/sim/game_state.h"

namespace tavarix {

namespace {

const double MARKET_PRICE = 100000;
const float STATION_POINTS = 20;

struct Station {
    const char* line;
    double price;
};

const Station kStations[5] = {
    {"", 0},
    {"1. Hell     - 90 000", 90000},
    {"2. Messo    - 80 000", 80000},
    {"3. Nette    - 100 000", 100000},
    {"4. Njet     - 50 000", 50000},
};

// Waits until a key "low".."high" comes; every other key is ignored.
int WaitDigit(int low, int high) {
    for (;;) {
        int digit = DigitKey(WaitKey(), low, high);
        if (digit != 0) return digit;
    }
}

// A cleared screen with the question in colour 14 and "k / e ?" under it;
// true for k.
bool AskYesNo(std::string_view question) {
    ClearScreen();
    SetColor(14);
    Print(question, PRINT_NEWLINE);
    Print("", PRINT_NEWLINE);
    Print(Translate("k / e ?"), PRINT_NEWLINE);
    return WaitYesNo();
}

}  // namespace

int DigitKey(const std::string& key, int low, int high) {
    if (key.size() != 1 || key[0] < '0' || key[0] > '9') return 0;
    int digit = key[0] - '0';
    return digit >= low && digit <= high ? digit : 0;
}

bool WaitYesNo() {
    for (;;) {
        std::string key = WaitKey();
        bool english = CurrentLanguage() == LANGUAGE_EN;
        if (key == "k" || key == "K" || (english && (key == "y" || key == "Y"))) return true;
        if (key == "e" || key == "E" || (english && (key == "n" || key == "N"))) return false;
    }
}

void FoundMarket() {
    if (game.marketCount == MAX_SHOPS) {
        ClearScreen();
        Print(Translate("Voit perustaa vain 10 markettia!"), PRINT_NEWLINE);
        WaitForEnter();
        RedrawMainScreen();
        return;
    }
    game.marketCount = game.marketCount + 1;
    if (game.money >= MARKET_PRICE) {
        game.money = game.money - MARKET_PRICE;
    } else {
        ClearScreen();
        Print(Translate("Fyrkka ei riitä!"), PRINT_NEWLINE);
        game.marketCount = game.marketCount - 1;
        WaitForEnter();
        RedrawMainScreen();
        return;
    }
    int slot = int(game.marketCount);

    PrintTownChoice(Translate("Perusta liike!"));
    game.shopTown[slot] = float(WaitDigit(1, TOWN_COUNT));

    float visitPoints = 0;
    BuyDepartments(&visitPoints);

    if (!AskYesNo(Translate("Perusta huoltis!"))) {
        game.shopPoints[slot] = visitPoints;
        RedrawMainScreen();
        return;
    }
    SetColor(2);
    for (int n = 1; n <= 4; n++)
        Print(kStations[n].line, PRINT_NEWLINE);
    // Kept: the station is never refused; the money may go below zero and
    // the evening's game-over test decides.
    game.money = game.money - kStations[WaitDigit(1, 4)].price;
    game.totalPoints = game.totalPoints + STATION_POINTS;
    visitPoints = visitPoints + STATION_POINTS;
    game.shopPoints[slot] = visitPoints;

    // Kept: the café is only asked about; neither answer changes anything.
    AskYesNo(Translate("Perusta huoltikseen kahvila!"));
    RedrawMainScreen();
}

}  // namespace tavarix
