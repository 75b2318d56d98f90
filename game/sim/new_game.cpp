// A new game: the two names, the headquarters and the main screen's labels.
#include <cstring>

#include "game/platform/language.h"
#include "game/platform/platform.h"
#include "game/sim/game_state.h"

namespace tavarix {

namespace {

const int NAME_ROW = 13;
const int NAME_COLUMN = 21;
const int NAME_LENGTH = 39;

// Cursor down, up, right, left, Insert, Home, Page Up, Delete, End, Page Down.
bool IsEditingKey(const std::string& k) {
    return k.size() == 2 && k[0] == '\0' && std::strchr("PHMKRGISOQ", k[1]) != nullptr;
}

}  // namespace

void NewGame() {
    EnterName(Translate("Keksi supermarketketjullesi nimi:"), &game.companyName, true);
    EnterName(Translate("Pääjohtajan nimi:"), &game.ceoName, false);
    ChooseHeadquarters();
    ClearScreen();
    DrawMainLabels();
}

void EnterName(std::string_view prompt, std::string* field, bool resetDisplay) {
    if (resetDisplay) {
        SetScreenMode(MODE_VGA16);
        SetScreenMode(MODE_TEXT);
    }
    ClearScreen();
    SetColor(4);
    Locate(10, 25);
    Print(prompt, PRINT_NEWLINE);
    SetColor(7);
    Locate(12, 20);
    Print("╔════════════════════════════════════════╗"_cp437, PRINT_NEWLINE);
    Locate(13, 20);
    Print("║█                                       ║"_cp437, PRINT_NEWLINE);
    Locate(14, 20);
    Print("╚════════════════════════════════════════╝"_cp437, PRINT_NEWLINE);

    std::string t;
    bool redraw = false;
    for (;;) {
        // Removes a cursor mark that a full text left in the last inner cell.
        if (t.size() != NAME_LENGTH) {
            Locate(NAME_ROW, 60);
            Print(" ", PRINT_NEWLINE);
        }
        std::string k = Inkey();
        if (!k.empty()) redraw = true;
        std::string copy = t;
        // Kept: a two-character key at length 38 makes a text of 40, whose
        // cursor mark then covers the box's right side, as it always did.
        if (t.size() + 1 <= NAME_LENGTH) t += k;
        if (k == host::TEXT_TAB) t = copy;
        if (k == host::TEXT_ESC) {
            ClearScreen();
            EndProgram(0);
        }
        if (k == host::TEXT_ENTER) {
            t = copy;
            *field = t;
            return;
        }
        if (k == host::TEXT_BACKSPACE) {
            t = copy;
            if (!t.empty()) {
                t.pop_back();
                Locate(NAME_ROW, NAME_COLUMN);
                Print(std::string(NAME_LENGTH, ' '), PRINT_NEWLINE);
            }
        }
        if (IsEditingKey(k)) t = copy;
        if (redraw) {
            Locate(NAME_ROW, NAME_COLUMN);
            Print(t + std::string("█"_cp437), PRINT_NEWLINE);
            redraw = false;
        }
    }
}

void ChooseHeadquarters() {
    PrintTownChoice(Translate("Perusta päämaja!"));
    // Kept: the key is neither tested nor kept; no headquarters town is recorded.
    WaitKey();
}

void RedrawMainScreen() {
    ClearScreen();
    DrawMainLabels();
    ShowStatus();
}

void DrawMainLabels() {
    SetColor(14);
    Print(Translate("           Nimi: "), PRINT_NEWLINE);
    Print(Translate("          Päivä: "), PRINT_NEWLINE);
    Print(Translate("       Marketit: "), PRINT_NEWLINE);
    Print(Translate("        Fyrkkaa: "), PRINT_NEWLINE);
    for (int i = 0; i < 3; i++)
        Print("", PRINT_NEWLINE);
    SetColor(7);
    Locate(11, 1);
    Print("", PRINT_NEWLINE);
    Print(Translate("1. Perusta uusi liike"), PRINT_NEWLINE);
    Print(Translate("2. Näytä liiketiedot"), PRINT_NEWLINE);
    Print(Translate("3. Muokkaa liikettä"), PRINT_NEWLINE);
    Print(Translate("4. Kilpailijalista"), PRINT_NEWLINE);
    Print("", PRINT_NEWLINE);
    Print(Translate(" Enter    siirry seuraavaan päivään       Esc    Lopetus"), PRINT_NEWLINE);
}

}  // namespace tavarix
