// The random events of the evening: tax, inheritance, burglar alarms,
// sponsor, takeover offer and burglary.
#include <cmath>

#include "game/platform/platform.h"
#include "game/shell/shell.h"
#include "game/sim/features.h"
#include "game/sim/game_state.h"

const char* const kSponsors[4] = {"", "Aatu Aaltokivi", "japanilainen He Ro I Ni",
                                  "kiinalainen Van Ha Vän Kä"};
const char* const kSponsorNames[4] = {"", "Voi Venäjä", "Kokai Ini", "Mi Ni Vän Kä"};
// Kept: the event's own list writes "RuWu-yhtymä" with a small y, unlike the
// competitor list; players have always seen it so.
const char* const kBuyers[8] = {
    "", "Gesco", "ROK-Yhtymä", "Dradega", "Oy Stinx Ab", "RuWu-yhtymä", "JouTex", "Kännilä"};

namespace {

const double TAX = 50000;
const double INHERITANCE = 50000;
// Kept: the alarms cost 50 000 in all, although the message names the price
// per market.
const double ALARMS_PRICE = 50000;
const double SPONSOR_PAYMENT = 100000;

void PrintLine(const char* utf8) {
    Print(Cp(utf8), PRINT_NEWLINE);
}

void Tax() {
    PrintLine("Verokarhu on nälkäinen, joten hän ottaa mahtavan veron.");
    PrintLine("Vero on 50 000 markkaa... Aivan, viisikymmentä tonnia.");
    if (game.money > TAX) {
        PrintLine("Onneksi kukkarostasi löytyy sen verran rahaa...");
        game.money = game.money - TAX;
        Print("Nyt sinulla on", PRINT_STAY);
        PrintMoney(game.money, PRINT_STAY);
        Print(" markkaa rahaa.", PRINT_NEWLINE);
        WaitForEnter();
        return;
    }
    PrintLine("Sinulla ei ole viittäkymmentä tonnia!");
    PrintLine("Mikä häpeä! Ulosottomies ulosmittaa yhtiösi");
    PrintLine("pakkohuutokauppaa varten...");
    WaitForEnter();
    ScreenMode before = CurrentScreenMode();
    SetScreenMode(MODE_PICTURE);
    ConfirmQuit();
    WaitForEnter();
    // The game goes on: back to the text screen it came from, so that the
    // main screen is not drawn on the 40-column picture grid. An evening
    // after Esc was already in the picture mode and stays there.
    if (before == MODE_TEXT) {
        SetScreenMode(MODE_VGA16);
        SetScreenMode(MODE_TEXT);
        SetColor(7);
    }
}

void Inheritance() {
    PrintLine("Omaisesi kuolee.");
    PrintLine("Hän oli testamentannut omaisuutensa sinulle.");
    PrintLine("Hänellä oli eläessään 50 000 markkaa säästöjä.");
    game.money = game.money + INHERITANCE;
    WaitForEnter();
}

void Alarms() {
    PrintLine("Murtohälyttimet ovat vanhentuneet.");
    // Kept: "markkkaa" is the text players have always seen.
    PrintLine("Uudet maksavat 50 000 markkkaa / liike");
    PrintLine("Hankitaanko uudet (k/e)?");
    if (!WaitYesNo()) return;
    if (game.money > ALARMS_PRICE) {
        game.money = game.money - ALARMS_PRICE;
        return;
    }
    PrintLine("Rahasi eivät riitä.");
    WaitForEnter();
}

void Sponsor() {
    Randomize();
    int sponsor = Dice(3);
    Print(Cp(kSponsors[sponsor]) + Cp(" haluaa sponsoroida yhtiötäsi, jos yhtiön nimeksi"),
          PRINT_NEWLINE);
    Randomize();
    int name = Dice(3);
    Print("muutetaan " + Cp(kSponsorNames[name]) + Cp(". Suostutko tähän (k/e)?"), PRINT_NEWLINE);
    if (!WaitYesNo()) return;
    game.money = game.money + SPONSOR_PAYMENT;
    game.companyName = Cp(kSponsorNames[name]);
}

void Takeover() {
    Randomize();
    int buyer = Dice(7);
    Print(Cp("Kilpaileva yhtiö ") + Cp(kBuyers[buyer]) + Cp(" haluaa ostaa yhtiösi."),
          PRINT_NEWLINE);
    float offer = float(double(game.marketCount) * game.money + 100);
    Print(Cp("Yhtiö ostaisi yhtiösi") + OfferText(offer) + "markalla.", PRINT_NEWLINE);
    PrintLine("Suostutko kauppaan (k/e)?");
    // Kept: accepting only adds the offer; the company is not sold.
    if (WaitYesNo()) {
        game.money = game.money + offer;
        return;
    }
    PrintLine("- No ainakin kannatti yrittää, kilpailevan yhtiön pomo sanoo.");
    WaitForEnter();
}

void Burglary() {
    Randomize();
    if (Dice(3) == 1) {
        PrintLine("Murtovaras murtautui päämajaasi yöllä.");
        PrintLine("Hän pöllisi kaikki rahat.");
        PrintLine("Varasta ei kuitenkaan saatu kiinni.");
        WaitForEnter();
        game.money = 0;
        return;
    }
    if (Dice(3) == 2) {
        PrintLine("Murtovaras yritti murtautua päämajaasi yöllä,");
        PrintLine("mutta hänet saatiin kiinni turvakamerojen ja");
        PrintLine("murtohälyttimien ansiosta.");
        WaitForEnter();
    }
}

}  // namespace

std::string OfferText(float offer) {
    if (std::fabs(offer) < 1e7f) return FormatSingle(offer);
    return FormatDouble(double(offer));
}

void RandomEvent() {
    ClearScreen();
    Randomize();
    switch (Dice(6)) {
        case 1:
            Tax();
            break;
        case 2:
            Inheritance();
            break;
        case 3:
            Alarms();
            break;
        case 4:
            Sponsor();
            break;
        case 5:
            Takeover();
            break;
        default:
            Burglary();
            break;
    }
    RedrawMainScreen();
}
