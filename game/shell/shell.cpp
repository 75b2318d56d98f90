// Start-up, the main menu, the credits and the quit question. The menu has
// no text of its own: the picture MENU is the menu, the program only reads
// keys.
#include "game/shell/shell.h"

#include <cmath>
#include <string>
#include <vector>

#include "game/media/media.h"
#include "game/platform/platform.h"
#include "game/sim/game_state.h"

namespace tavarix {

namespace {

const int CAPTION_PAUSE_MS = 1200;

const std::string_view kCredits[] = {"Peli-idea"_cp437, "Zizio"_cp437, "Suunnittelu"_cp437,
                                     "Zizio"_cp437,     "Bril"_cp437,  "Koodaus"_cp437,
                                     "Bril"_cp437};

void ShowHelp() {
    LeavePictureMode();
    std::vector<std::string> argv = {"quilview"};
    for (const std::string& a : DisplayArguments())
        argv.push_back(a);
    argv.push_back("tavx.qvd");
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
    Print("Puran Tavarixin grafiikkadataa tiedostosta PICDATA.BIN."_cp437, PRINT_NEWLINE);
    Print("Odota..."_cp437, PRINT_NEWLINE);
    UnpackDataArchive("PICDATA.BIN");
    Print("Tiedostot purettu!"_cp437, PRINT_NEWLINE);
    ClearScreen();
    Print("Puran Tavarixin äänidataa tiedostosta WAVDATA.BIN."_cp437, PRINT_NEWLINE);
    Print("Odota..."_cp437, PRINT_NEWLINE);
    UnpackDataArchive("WAVDATA.BIN");
    Print("Tiedostot purettu!"_cp437, PRINT_NEWLINE);

    SetScreenMode(MODE_PICTURE);
    ShowPicture("ZIZIO");
    PlayWave("ZS.WAV", 11000);
    WaitForEnter();
    FadeToBlack();
    ClearScreen();

    ShowPicture("BRIL");
    Locate(5, 0);
    Print("PCX-rutiinit by"_cp437, PRINT_NEWLINE);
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
    for (std::string_view caption : kCredits) {
        ShowCaption(caption);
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
