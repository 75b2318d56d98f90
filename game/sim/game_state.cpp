// The one game state record and the tables several screens share.
#include "game/sim/game_state.h"

#include "game/platform/language.h"
#include "game/platform/platform.h"

namespace tavarix {

// Holds the one record that the game's screens share, and the town and competitor texts they
// print. PrintTownChoice asks for a town but reads no key, so its caller waits for the answer.
GameState game;

// Each line's leading digit equals its index, because FoundMarket stores the typed digit as the
// town: key 3 means kTownLines[3].
const char* const kTownLines[TOWN_COUNT + 1] = {
    "",
    N_("1. Utsjoki     -    hiljainen, väkivallaton"),
    N_("2. Raisio      -    melko hiljainen, melko väkivaltainen"),
    N_("3. Hesa        -    ruuhkainen, väkivaltainen"),
    N_("4. Tampere     -    melko ruuhkainen, terrorisminen"),
    N_("5. Vaasa       -    melko ruuhkainen, paljon nuorisoa"),
    N_("6. Oulu        -    melko ruuhkainen, väkivallaton"),
};

// Already CP437, so these print without Translate.
const std::string_view kCompetitorNames[COMPETITOR_COUNT + 1] = {
    ""_cp437,        "Gesco"_cp437,       "ROK-Yhtymä"_cp437,
    "Dradega"_cp437, "Oy Stinx Ab"_cp437, "RuWu-Yhtymä"_cp437,
    "JouTex"_cp437,  "Kännilä"_cp437,
};

void PrintTownList() {
    SetColor(14);
    for (int n = 1; n <= TOWN_COUNT; n++)
        Print(Translate(kTownLines[n]), PRINT_NEWLINE);
}

void PrintTownChoice(std::string_view heading) {
    ClearScreen();
    SetColor(2);
    Print(heading, PRINT_NEWLINE);
    Print("", PRINT_NEWLINE);
    Print(Translate("Mihin?"), PRINT_NEWLINE);
    SetColor(14);
    Print("", PRINT_NEWLINE);
    PrintTownList();
}

}  // namespace tavarix
