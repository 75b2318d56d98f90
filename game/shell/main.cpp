// tavarix: the game. The platform reads the presentation options; the game
// itself reads no arguments.
#include "game/platform/platform.h"
#include "game/shell/shell.h"

int main(int argc, char** argv) {
    int status = 0;
    if (!tavarix::StartPlatform(argc, argv, &status)) return status;
    tavarix::StartUp();
    tavarix::EndProgram(0);
}
