// The one game state record and the tables several screens share.
#include "game/sim/game_state.h"

#include "game/platform/platform.h"

namespace tavarix {

// Holds the shared record and the lookup texts that the screens index by number, and draws the
// town menu from them. Slot 0 of both tables is empty, so town 3 is kTownLines[3], whose text also
// begins with the digit 3.
GameState game;

const std::string_view kTownLines[TOWN_COUNT + 1] = {
    ""_cp437,
    "1. Utsjoki     -    hiljainen, väkivallaton"_cp437,
    "2. Raisio      -    melko hiljainen, melko väkivaltainen"_cp437,
    "3. Hesa        -    ruuhkainen, väkivaltainen"_cp437,
    "4. Tampere     -    melko ruuhkainen, terrorisminen"_cp437,
    "5. Vaasa       -    melko ruuhkainen, paljon nuorisoa"_cp437,
    "6. Oulu        -    melko ruuhkainen, väkivallaton"_cp437,
};

const std::string_view kCompetitorNames[COMPETITOR_COUNT + 1] = {
    ""_cp437,        "Gesco"_cp437,       "ROK-Yhtymä"_cp437,
    "Dradega"_cp437, "Oy Stinx Ab"_cp437, "RuWu-Yhtymä"_cp437,
    "JouTex"_cp437,  "Kännilä"_cp437,
};

void PrintTownList() {
    SetColor(14);
    for (int n = 1; n <= TOWN_COUNT; n++)
        Print(kTownLines[n], PRINT_NEWLINE);
}

// Only draws: the caller reads the answer afterwards. The colour is left at 14.
void PrintTownChoice(std::string_view heading) {
    ClearScreen();
    SetColor(2);
    Print(heading, PRINT_NEWLINE);
    Print("", PRINT_NEWLINE);
    Print("Mihin?"_cp437, PRINT_NEWLINE);
    SetColor(14);
    Print("", PRINT_NEWLINE);
    PrintTownList();
}

}  // namespace tavarix
