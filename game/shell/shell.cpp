// Start-up, the main menu, the credits and the quit question. The menu has
// no text of its own: the picture MENU is the menu, the program only reads
// keys.
#include "game/shell/shell.h"

#include <cmath>
#include <string>
#include <vector>

#include "game/media/media.h"
#include "game/platform/language.h"
#include "game/platform/platform.h"
#include "game/sim/game_state.h"

namespace tavarix {

namespace {

const int CAPTION_PAUSE_MS = 1200;

// The captions are looked up, the credited names stay.
const char* const kCredits[] = {N_("Peli-idea"), "Zizio", N_("Suunnittelu"), "Zizio", "Bril",
                                N_("Koodaus"),   "Bril"};

void ShowHelp() {
    LeavePictureMode();
    std::vector<std::string> argv = {"quilview"};
    for (const std::string& a : DisplayArguments())
        argv.push_back(a);
    // The help in the game's language; the reader's own texts are English.
    argv.push_back(CurrentLanguage() == LANGUAGE_EN ? "tavx-en.qvd" : "tavx.qvd");
    // Whether the reader ran or not, the menu comes back the same way.
    RunProgram(argv, DataFolder());
    ClearScreen();
    SetScreenMode(MODE_PICTURE);
}

void ShowIntroPicture(const char* name) {
    ShowPicture(name);
    WaitForEnter();
    FadeToBlack();
    ClearScreen();
}

}  // namespace

// Rounds half to even, as the caption column is computed.
int CaptionColumn(int length) {
    return int(std::nearbyint(19.0 - length / 2.0));
}

void StartUp() {
    ClearScreen();
    Print(Translate("Puran Tavarixin grafiikkadataa tiedostosta PICDATA.BIN."), PRINT_NEWLINE);
    Print(Translate("Odota..."), PRINT_NEWLINE);
    UnpackDataArchive("PICDATA.BIN");
    Print(Translate("Tiedostot purettu!"), PRINT_NEWLINE);
    ClearScreen();
    Print(Translate("Puran Tavarixin äänidataa tiedostosta WAVDATA.BIN."), PRINT_NEWLINE);
    Print(Translate("Odota..."), PRINT_NEWLINE);
    UnpackDataArchive("WAVDATA.BIN");
    Print(Translate("Tiedostot purettu!"), PRINT_NEWLINE);

    SetScreenMode(MODE_PICTURE);
    ShowPicture("ZIZIO");
    PlayWave("ZS.WAV", 11000);
    WaitForEnter();
    FadeToBlack();
    ClearScreen();

    ShowPicture("BRIL");
    Locate(5, 0);
    Print(Translate("PCX-rutiinit by"), PRINT_NEWLINE);
    WaitForEnter();
    FadeToBlack();
    ClearScreen();

    ShowIntroPicture("TAVX");
    ShowPicture("MENU");
    MainMenu();
}

void MainMenu() {
    for (;;) {
        std::string k = WaitKey();
        if (k == "1") {
            PlayGame();
            ShowPicture("MENU");
        } else if (k == host::TEXT_ESC) {
            ConfirmQuit();
            ShowPicture("MENU");
        } else if (k == "5") {
            ShowHelp();
            ShowPicture("MENU");
        } else if (k == "4") {
            FadeToBlack();
            ClearScreen();
            ShowCredits();
            ShowPicture("MENU");
        }
    }
}

void ShowCredits() {
    for (const char* caption : kCredits) {
        ShowCaption(Translate(caption));
        Pause(CAPTION_PAUSE_MS);
        FadeToBlack();
    }
}

void ShowCaption(std::string_view text) {
    ClearScreen();
    RestoreDefaultPalette();
    Randomize();
    SetColor(Dice(6));
    Locate(15, CaptionColumn(int(text.size())));
    Print(text, PRINT_NEWLINE);
}

}  // namespace tavarix
