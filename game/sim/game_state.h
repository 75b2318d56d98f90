// The business simulation: the one game state record, the fixed tables, and
// the screens of a game. Counts, town numbers, points and scores are single
// precision and only ever hold whole values; money is double precision.
#pragma once

#include <string>
#include <string_view>

namespace tavarix {

const int MAX_SHOPS = 10;
const int TOWN_COUNT = 6;
const int COMPETITOR_COUNT = 7;

struct GameState {
    std::string companyName;  // CP437
    std::string ceoName;      // CP437
    float day = 0;
    double money = 0;
    float marketCount = 0;
    float actionsLeft = 0;
    float quitRequested = 0;
    float totalPoints = 0;
    float shopTown[MAX_SHOPS + 1] = {};                // index 1..10; 0: no shop
    float shopPoints[MAX_SHOPS + 1] = {};              // index 1..10
    float competitorScore[COMPETITOR_COUNT + 1] = {};  // index 1..7
};

// Created zeroed when the program starts, never freed.
extern GameState game;

// The town lines (message ids, UTF-8) and competitor names (CP437); index
// 1..6 and 1..7.
extern const char* const kTownLines[TOWN_COUNT + 1];
extern const std::string_view kCompetitorNames[COMPETITOR_COUNT + 1];
void PrintTownList();  // the six town lines in colour 14
// A cleared screen asking for a town: the heading and "Mihin?" in colour 2,
// an empty line, the town list.
void PrintTownChoice(std::string_view heading);

// New game
void NewGame();
void EnterName(std::string_view prompt, std::string* field, bool resetDisplay);
void ChooseHeadquarters();
void DrawMainLabels();
// Back to the main game screen: clear, DrawMainLabels, ShowStatus.
void RedrawMainScreen();

// Day loop and economy
const double STARTING_MONEY = 200000;
const int ACTIONS_PER_DAY = 3;
void PlayGame();
void RunDay();
// The end of a day: event, income, cost, game-over test, competitor growth.
// True when the game is over.
bool SettleDay();
void ShowStatus();
// The day's income: marketCount x 2 x r x totalPoints, r being the day's
// roll of 1..100.
double DayIncome(double marketCount, double r, double totalPoints);
// The day's running cost: INT(draw x 3000 x marketCount) + r, draw being
// one RND; nothing without a market.
double DayCost(double marketCount, double draw, double r);

// Founding, departments, events, lists
void FoundMarket();
// Raises *visitPoints by the points bought in this visit; changes money and
// totalPoints, never shopPoints.
void BuyDepartments(float* visitPoints);
void EditShop();
void RandomEvent();
void ShowShopList();
void ShowCompetitors();
// Waits for k or e in either case, in English y and n too; true for yes.
bool WaitYesNo();
// The quit question (quit.cpp); returns only when the player declines.
void ConfirmQuit();

}  // namespace tavarix
