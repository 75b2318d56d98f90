// The random events of the evening: tax, inheritance, burglar alarms,
// sponsor, takeover offer and burglary.
#include <cmath>

#include "game/media/media.h"
#include "game/platform/platform.h"
#include "game/sim/features.h"
#include "game/sim/game_state.h"

namespace tavarix {

// These tables are indexed by a Dice draw, which counts from 1: slot 0 is
// empty and never shown.
const std::string_view kSponsors[4] = {""_cp437, "Aatu Aaltokivi"_cp437,
                                       "japanilainen He Ro I Ni"_cp437,
                                       "kiinalainen Van Ha Vän Kä"_cp437};
const std::string_view kSponsorNames[4] = {""_cp437, "Voi Venäjä"_cp437, "Kokai Ini"_cp437,
                                           "Mi Ni Vän Kä"_cp437};
// Kept: the event's own list writes "RuWu-yhtymä" with a small y, unlike the
// competitor list; players have always seen it so.
const std::string_view kBuyers[8] = {""_cp437,        "Gesco"_cp437,       "ROK-Yhtymä"_cp437,
                                     "Dradega"_cp437, "Oy Stinx Ab"_cp437, "RuWu-yhtymä"_cp437,
                                     "JouTex"_cp437,  "Kännilä"_cp437};

namespace {

const double TAX = 50000;
const double INHERITANCE = 50000;
// Kept: the alarms cost 50 000 in all, although the message names the price
// per market.
const double ALARMS_PRICE = 50000;
const double SPONSOR_PAYMENT = 100000;

void PrintLine(std::string_view text) {
    Print(text, PRINT_NEWLINE);
}

void Tax() {
    PrintLine("Verokarhu on nälkäinen, joten hän ottaa mahtavan veron."_cp437);
    PrintLine("Vero on 50 000 markkaa... Aivan, viisikymmentä tonnia."_cp437);
    if (game.money > TAX) {
        PrintLine("Onneksi kukkarostasi löytyy sen verran rahaa..."_cp437);
        game.money = game.money - TAX;
        Print("Nyt sinulla on", PRINT_STAY);
        PrintMoney(game.money, PRINT_STAY);
        Print(" markkaa rahaa.", PRINT_NEWLINE);
        WaitForEnter();
        return;
    }
    PrintLine("Sinulla ei ole viittäkymmentä tonnia!"_cp437);
    PrintLine("Mikä häpeä! Ulosottomies ulosmittaa yhtiösi"_cp437);
    PrintLine("pakkohuutokauppaa varten..."_cp437);
    WaitForEnter();
    ScreenMode before = CurrentScreenMode();
    SetScreenMode(MODE_PICTURE);
    ConfirmQuit();
    WaitForEnter();
    // The game goes on: back to the text screen it came from, so that the
    // main screen is not drawn on the 40-column picture grid. An evening
    // after Esc was already in the picture mode and stays there.
    if (before == MODE_TEXT) {
        LeavePictureMode();
        SetColor(7);
    }
}

void Inheritance() {
    PrintLine("Omaisesi kuolee."_cp437);
    PrintLine("Hän oli testamentannut omaisuutensa sinulle."_cp437);
    PrintLine("Hänellä oli eläessään 50 000 markkaa säästöjä."_cp437);
    game.money = game.money + INHERITANCE;
    WaitForEnter();
}

void Alarms() {
    PrintLine("Murtohälyttimet ovat vanhentuneet."_cp437);
    // Kept: "markkkaa" is the text players have always seen.
    PrintLine("Uudet maksavat 50 000 markkkaa / liike"_cp437);
    PrintLine("Hankitaanko uudet (k/e)?"_cp437);
    if (!WaitYesNo()) return;
    if (game.money > ALARMS_PRICE) {
        game.money = game.money - ALARMS_PRICE;
        return;
    }
    PrintLine("Rahasi eivät riitä."_cp437);
    WaitForEnter();
}

void Sponsor() {
    Randomize();
    int sponsor = Dice(3);
    Print(kSponsors[sponsor], PRINT_STAY);
    Print(" haluaa sponsoroida yhtiötäsi, jos yhtiön nimeksi"_cp437, PRINT_NEWLINE);
    Randomize();
    int name = Dice(3);
    Print("muutetaan ", PRINT_STAY);
    Print(kSponsorNames[name], PRINT_STAY);
    Print(". Suostutko tähän (k/e)?"_cp437, PRINT_NEWLINE);
    if (!WaitYesNo()) return;
    game.money = game.money + SPONSOR_PAYMENT;
    game.companyName = std::string(kSponsorNames[name]);
}

void Takeover() {
    Randomize();
    int buyer = Dice(7);
    Print("Kilpaileva yhtiö "_cp437, PRINT_STAY);
    Print(kBuyers[buyer], PRINT_STAY);
    Print(" haluaa ostaa yhtiösi."_cp437, PRINT_NEWLINE);
    float offer = float(double(game.marketCount) * game.money + 100);
    Print("Yhtiö ostaisi yhtiösi"_cp437, PRINT_STAY);
    Print(OfferText(offer), PRINT_STAY);
    Print("markalla.", PRINT_NEWLINE);
    PrintLine("Suostutko kauppaan (k/e)?"_cp437);
    // Kept: accepting only adds the offer; the company is not sold.
    if (WaitYesNo()) {
        game.money = game.money + offer;
        return;
    }
    PrintLine("- No ainakin kannatti yrittää, kilpailevan yhtiön pomo sanoo."_cp437);
    WaitForEnter();
}

void Burglary() {
    Randomize();
    if (Dice(3) == 1) {
        PrintLine("Murtovaras murtautui päämajaasi yöllä."_cp437);
        PrintLine("Hän pöllisi kaikki rahat."_cp437);
        PrintLine("Varasta ei kuitenkaan saatu kiinni."_cp437);
        WaitForEnter();
        game.money = 0;
        return;
    }
    if (Dice(3) == 2) {
        PrintLine("Murtovaras yritti murtautua päämajaasi yöllä,"_cp437);
        PrintLine("mutta hänet saatiin kiinni turvakamerojen ja"_cp437);
        PrintLine("murtohälyttimien ansiosta."_cp437);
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

}  // namespace tavarix
