// The department table, the purchase screen that founding and editing share,
// and the shop editing of the day screen.
#include "game/platform/language.h"
#include "game/platform/platform.h"
#include "game/sim/features.h"
#include "game/sim/game_state.h"

namespace tavarix {

// Sells departments for a shop: the table pairs each menu line with its price and points, and the
// functions below turn typed answers and keys into rows and shops. Row 0 is a blank placeholder,
// so a department's number is its index. EditShop picks a shop, then hands BuyDepartments a visit
// counter starting at zero. Each purchase changes the shared game state's money and total points
// at once, while the shop's own points are added only after the visit ends.
const Department kDepartments[DEPARTMENT_COUNT + 1] = {
    {"", 0, 0},
    {N_("1. Vaateosasto         - 20 000"), 20000, 7},
    {N_("2. Lelumaailma         - 10 000"), 10000, 5},
    {N_("3. Elintarvikkeet      - 30 000"), 30000, 8},
    {N_("4. Elektroniikka       - 40 000"), 40000, 4},
    {N_("5. Karkkimaailma       -  5 000"), 5000, 5},
    {N_("6. Kukkakauppa         -  5 000"), 5000, 5},
    {N_("7. Parturi-Kampaamo    - 10 000"), 10000, 7},
    {N_("8. Suutari             - 20 000"), 20000, 2},
    {N_("9. E-Kenkä             - 30 000"), 30000, 5},
    {N_("10. Grilli             - 20 000"), 20000, 5},
    {N_("11. Ravintola          - 50 000"), 50000, 6},
    {N_("12. Parkkialue         - 40 000"), 40000, 6},
    {N_("13. Parkkihalli        - 80 000"), 80000, 9},
    {N_("14. Urheiluosasto      - 50 000"), 50000, 6},
    {N_("15. MummoBingo         - 40 000"), 40000, 4},
};

namespace {

// One visit ends once its points reach this; a market's stored points may
// pass it over several visits.
const float VISIT_POINT_LIMIT = 200;

std::string TrimBlanks(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    // Text of nothing but spaces has no first character to keep, and substr would throw on npos.
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

}  // namespace

// Compares with the exact decimal text of each number, so " 12 " gives 12, while "07", "7x" and
// "16" give 0.
int DepartmentNumber(const std::string& answer) {
    std::string trimmed = TrimBlanks(answer);
    for (int n = 1; n <= DEPARTMENT_COUNT; n++) {
        if (trimmed == std::to_string(n)) return n;
    }
    return 0;
}

// Returns 0 for a key that picks no existing shop: with 3 shops, "5" gives 0. "0" stands for shop
// MAX_SHOPS and counts only when that many exist.
int ChosenMarket(const std::string& key, int marketCount) {
    if (key == "0") return marketCount == MAX_SHOPS ? MAX_SHOPS : 0;
    int digit = DigitKey(key, 1, 9);
    return digit <= marketCount ? digit : 0;
}

void BuyDepartments(float* visitPoints) {
    for (;;) {
        ClearScreen();
        // Tested before a purchase, not after, so a visit can overshoot: at 199 points, department
        // 13 adds 9 and the next pass stops at 208.
        if (*visitPoints >= VISIT_POINT_LIMIT) {
            Print(Translate("Liikkeesi pistemäärä (200) on nyt ylitetty."), PRINT_NEWLINE);
            WaitForEnter();
            return;
        }
        SetColor(2);
        // Kept: "likkeeseesi" is the heading players have always seen.
        Print(Translate("Perusta likkeeseesi osastoja & pikkuliikkeitä!"), PRINT_NEWLINE);
        Print("", PRINT_NEWLINE);
        Print(Translate("Ja mitäs laitetaan?"), PRINT_NEWLINE);
        SetColor(14);
        Print("", PRINT_NEWLINE);
        for (int n = 1; n <= DEPARTMENT_COUNT; n++)
            Print(Translate(kDepartments[n].line), PRINT_NEWLINE);
        SetColor(2);
        std::string answer =
            InputLine(Translate("ENTER = jatka seuraavaan kohtaan    NUMERO = lisää osasto      "));
        // A blank answer ends the visit; an unknown number only redraws the list.
        if (TrimBlanks(answer).empty()) return;
        int number = DepartmentNumber(answer);
        if (number == 0) continue;
        const Department& department = kDepartments[number];
        // Money equal to the price is refused too, so a purchase always leaves the balance above
        // zero, where SettleDay would otherwise end the game.
        if (game.money <= department.price) {
            // Kept: department 6 has always had its own wording.
            Print(number == 6 ? Translate("fyrkka eivät riitä.") : Translate("Rahat eivät riitä."),
                  PRINT_NEWLINE);
            WaitForEnter();
            continue;
        }
        game.money = game.money - department.price;
        game.totalPoints = game.totalPoints + department.points;
        *visitPoints = *visitPoints + department.points;
    }
}

void EditShop() {
    ClearScreen();
    SetColor(2);
    Print(Translate("Liikkeen muokkaus"), PRINT_NEWLINE);
    Print("", PRINT_NEWLINE);
    Print(Translate("Esc - takaisin"), PRINT_NEWLINE);
    Print("", PRINT_NEWLINE);
    int count = int(game.marketCount);
    if (count == 0) {
        SetColor(14);
        Print(Translate("Sinulla ei ole yhtään liikettä."), PRINT_NEWLINE);
    } else {
        Print(Translate("Valitse liike:"), PRINT_NEWLINE);
        SetColor(14);
        for (int n = 1; n <= count; n++) {
            Print(" ", PRINT_STAY);
            PrintNumber(n, PRINT_STAY);
            Print(Translate(". liike"), PRINT_NEWLINE);
        }
        SetColor(2);
        Print("", PRINT_NEWLINE);
        Print(Translate("Paina liikkeen numeroa!"), PRINT_NEWLINE);
    }
    int market = 0;
    while (market == 0) {
        std::string key = WaitKey();
        // With no shops no digit is accepted, which leaves Esc as the way out.
        if (key == host::TEXT_ESC) return;
        market = ChosenMarket(key, count);
    }
    float visitPoints = 0;
    BuyDepartments(&visitPoints);
    // The loop above lets only a nonzero shop number through, and points from earlier visits are
    // kept.
    game.shopPoints[market] = game.shopPoints[market] + visitPoints;
}

}  // namespace tavarix
