// The game's shell: start-up, the main menu, and credits.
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

}  // namespace tavarix
