// The random events of the evening: tax, inheritance, burglar alarms,
// sponsor, takeover offer and burglary.
#include <cmath>

#include "game/media/media.h"
#include "game/platform/language.h"
#include "game/platform/platform.h"
#include "game/sim/features.h"
#include "game/sim/game_state.h"

namespace tavarix {

// These tables are indexed by a Dice draw, which counts from 1: slot 0 is
// empty and never shown. The sponsors' names stay; the nationality before
// two of them is looked up.
const char* const kSponsors[4] = {"", "Aatu Aaltokivi", N_("japanilainen He Ro I Ni"),
                                  N_("kiinalainen Van Ha Vän Kä")};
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
    PrintLine(Translate("Verokarhu on nälkäinen, joten hän ottaa mahtavan veron."));
    PrintLine(Translate("Vero on 50 000 markkaa... Aivan, viisikymmentä tonnia."));
    if (game.money > TAX) {
        PrintLine(Translate("Onneksi kukkarostasi löytyy sen verran rahaa..."));
        game.money = game.money - TAX;
        Print(Translate("Nyt sinulla on"), PRINT_STAY);
        PrintMoney(game.money, PRINT_STAY);
        Print(Translate(" markkaa rahaa."), PRINT_NEWLINE);
        WaitForEnter();
        return;
    }
    PrintLine(Translate("Sinulla ei ole viittäkymmentä tonnia!"));
    PrintLine(Translate("Mikä häpeä! Ulosottomies ulosmittaa yhtiösi"));
    PrintLine(Translate("pakkohuutokauppaa varten..."));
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
    PrintLine(Translate("Omaisesi kuolee."));
    PrintLine(Translate("Hän oli testamentannut omaisuutensa sinulle."));
    PrintLine(Translate("Hänellä oli eläessään 50 000 markkaa säästöjä."));
    game.money = game.money + INHERITANCE;
    WaitForEnter();
}

void Alarms() {
    PrintLine(Translate("Murtohälyttimet ovat vanhentuneet."));
    // Kept: "markkkaa" is the text players have always seen.
    PrintLine(Translate("Uudet maksavat 50 000 markkkaa / liike"));
    PrintLine(Translate("Hankitaanko uudet (k/e)?"));
    if (!WaitYesNo()) return;
    if (game.money > ALARMS_PRICE) {
        game.money = game.money - ALARMS_PRICE;
        return;
    }
    PrintLine(Translate("Rahasi eivät riitä."));
    WaitForEnter();
}

void Sponsor() {
    Randomize();
    int sponsor = Dice(3);
    Print(Translate(kSponsors[sponsor]), PRINT_STAY);
    Print(Translate(" haluaa sponsoroida yhtiötäsi, jos yhtiön nimeksi"), PRINT_NEWLINE);
    Randomize();
    int name = Dice(3);
    Print(Translate("muutetaan "), PRINT_STAY);
    Print(kSponsorNames[name], PRINT_STAY);
    Print(Translate(". Suostutko tähän (k/e)?"), PRINT_NEWLINE);
    if (!WaitYesNo()) return;
    game.money = game.money + SPONSOR_PAYMENT;
    game.companyName = std::string(kSponsorNames[name]);
}

void Takeover() {
    Randomize();
    int buyer = Dice(7);
    Print(Translate("Kilpaileva yhtiö "), PRINT_STAY);
    Print(kBuyers[buyer], PRINT_STAY);
    Print(Translate(" haluaa ostaa yhtiösi."), PRINT_NEWLINE);
    float offer = float(double(game.marketCount) * game.money + 100);
    Print(Translate("Yhtiö ostaisi yhtiösi"), PRINT_STAY);
    Print(OfferText(offer), PRINT_STAY);
    Print(Translate("markalla."), PRINT_NEWLINE);
    PrintLine(Translate("Suostutko kauppaan (k/e)?"));
    // Kept: accepting only adds the offer; the company is not sold.
    if (WaitYesNo()) {
        game.money = game.money + offer;
        return;
    }
    PrintLine(Translate("- No ainakin kannatti yrittää, kilpailevan yhtiön pomo sanoo."));
    WaitForEnter();
}

void Burglary() {
    Randomize();
    if (Dice(3) == 1) {
        PrintLine(Translate("Murtovaras murtautui päämajaasi yöllä."));
        PrintLine(Translate("Hän pöllisi kaikki rahat."));
        PrintLine(Translate("Varasta ei kuitenkaan saatu kiinni."));
        WaitForEnter();
        game.money = 0;
        return;
    }
    if (Dice(3) == 2) {
        PrintLine(Translate("Murtovaras yritti murtautua päämajaasi yöllä,"));
        PrintLine(Translate("mutta hänet saatiin kiinni turvakamerojen ja"));
        PrintLine(Translate("murtohälyttimien ansiosta."));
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
