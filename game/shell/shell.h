// The game's shell: start-up, the main menu, credits and the quit question.
#pragma once

#include <string_view>

namespace tavarix {

void StartUp();
void MainMenu();
void ShowCredits();
void ShowCaption(std::string_view text);  // CP437
// The caption's starting column on the 40-column picture grid for a text of
// length characters: 19 - length / 2, a half going to the even neighbour.
int CaptionColumn(int length);
// The quit question; returns only when the player declines.
void ConfirmQuit();

}  // namespace tavarix
