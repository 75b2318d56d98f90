// The two report screens of the day: the shop list and the competitor list.
#include <string>

#include "game/platform/language.h"
#include "game/platform/platform.h"
#include "game/sim/game_state.h"

namespace tavarix {

// Draws two reports from the shared game record without changing it. Each clears the screen,
// prints its table, waits for Enter and then redraws the main screen it replaced. The shop list
// shows towns as bare numbers, with the town list below as their key.
void ShowShopList() {
    ClearScreen();
    SetColor(2);
    Print(Translate("Liike"), PRINT_ZONE);
    Print(Translate("Sijainti"), PRINT_ZONE);
    Print(Translate("Yhteispisteet"), PRINT_NEWLINE);
    Print("", PRINT_NEWLINE);
    SetColor(14);
    for (int n = 1; n <= MAX_SHOPS; n++) {
        Print(std::string(Translate("Liike ")) + std::to_string(n), PRINT_ZONE);
        // Town 0 marks a free slot, since FoundMarket stores only 1 to 6; a shop in town 3 prints
        // 3 and its points.
        if (game.shopTown[n] != 0) {
            PrintNumber(game.shopTown[n], PRINT_ZONE);
            PrintNumber(game.shopPoints[n], PRINT_NEWLINE);
        } else {
            Print(Translate("ei ole vielä perustettu"), PRINT_NEWLINE);
        }
    }
    Print("", PRINT_NEWLINE);
    SetColor(2);
    Print(Translate("Sijainnit"), PRINT_NEWLINE);
    Print("", PRINT_NEWLINE);
    PrintTownList();
    // PrintTownList leaves colour 14 set.
    SetColor(2);
    Print("", PRINT_NEWLINE);
    Print(Translate("Liikkeiden yhteispisteet:"), PRINT_STAY);
    // A running total kept beside shopPoints, not summed from the rows above.
    PrintNumber(game.totalPoints, PRINT_NEWLINE);
    WaitForEnter();
    RedrawMainScreen();
}

void ShowCompetitors() {
    ClearScreen();
    SetColor(2);
    Print(Translate("Kilpailijalista"), PRINT_NEWLINE);
    Print("", PRINT_NEWLINE);
    Print(Translate("Nimi"), PRINT_ZONE);
    Print(Translate("Yhteispisteet"), PRINT_NEWLINE);
    Print("", PRINT_NEWLINE);
    SetColor(14);
    for (int n = 1; n <= COMPETITOR_COUNT; n++) {
        Print(kCompetitorNames[n], PRINT_ZONE);
        PrintNumber(game.competitorScore[n], PRINT_NEWLINE);
    }
    WaitForEnter();
    RedrawMainScreen();
}

}  // namespace tavarix
