// The game's shell: start-up, the main menu, credits and the quit question.
#pragma once

void StartUp();
void MainMenu();
void ShowCredits();
void ShowCaption(const char* textUtf8);
// The quit question; returns only when the player declines.
void ConfirmQuit();
