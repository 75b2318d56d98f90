// The one game state record and the tables several screens share.
#include "game/sim/game_state.h"

#include "game/platform/platform.h"

GameState game;

const char* const kTownLines[TOWN_COUNT + 1] = {
    "",
    "1. Utsjoki     -    hiljainen, väkivallaton",
    "2. Raisio      -    melko hiljainen, melko väkivaltainen",
    "3. Hesa        -    ruuhkainen, väkivaltainen",
    "4. Tampere     -    melko ruuhkainen, terrorisminen",
    "5. Vaasa       -    melko ruuhkainen, paljon nuorisoa",
    "6. Oulu        -    melko ruuhkainen, väkivallaton",
};

const char* const kCompetitorNames[COMPETITOR_COUNT + 1] = {
    "", "Gesco", "ROK-Yhtymä", "Dradega", "Oy Stinx Ab", "RuWu-Yhtymä", "JouTex", "Kännilä",
};

void PrintTownList() {
    SetColor(14);
    for (int n = 1; n <= TOWN_COUNT; n++)
        Print(Cp(kTownLines[n]), PRINT_NEWLINE);
}

void PrintTownChoice(const char* headingUtf8) {
    ClearScreen();
    SetColor(2);
    Print(Cp(headingUtf8), PRINT_NEWLINE);
    Print("", PRINT_NEWLINE);
    Print(Cp("Mihin?"), PRINT_NEWLINE);
    SetColor(14);
    Print("", PRINT_NEWLINE);
    PrintTownList();
}
