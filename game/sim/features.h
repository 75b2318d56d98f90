// Decisions and tables of founding, departments and events, kept apart from
// the screens so that they can be tested from tables of cases.
#pragma once

#include <string>
#include <string_view>

namespace tavarix {

const int DEPARTMENT_COUNT = 15;

struct Department {
    const char* line;  // message id, UTF-8
    double price;
    float points;
};

// Index 1..15.
extern const Department kDepartments[DEPARTMENT_COUNT + 1];

// The department a typed answer picks, 1..15, or 0 for none. Blanks around
// the answer do not count; the rest is compared as text ("01" picks none).
int DepartmentNumber(const std::string& answer);

// The market a key picks in the shop editing, 1..marketCount, or 0 for none.
// "0" stands for market 10, since one key press cannot type "10".
int ChosenMarket(const std::string& key, int marketCount);

// The digit value of a one-key text "low".."high", or 0.
int DigitKey(const std::string& key, int low, int high);

// How a takeover offer is printed: the number format for offers below ten
// million, otherwise the whole number the single-precision value holds.
std::string OfferText(float offer);

// The event tables, index 1..3, 1..3 and 1..7: the sponsors as message ids
// (UTF-8), the names CP437.
extern const char* const kSponsors[4];
extern const std::string_view kSponsorNames[4];
extern const std::string_view kBuyers[8];

}  // namespace tavarix
