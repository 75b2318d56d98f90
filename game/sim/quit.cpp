// The quit question, asked from the main menu and by the tax event that
// takes the company: the QUIT picture, then on k the goodbye and the end.
#include "game/media/media.h"
#include "game/platform/platform.h"
#include "game/sim/game_state.h"

namespace tavarix {

void ConfirmQuit() {
    ShowPicture("QUIT");
    if (!WaitYesNo()) return;
    ShowPicture("GBYE");
    PlayWave("GBYE.WAV", 17000);
    WaitForEnter();
    LeavePictureMode();
    // Only the unpacked files of the private run folder are deleted; the
    // run folder itself goes with the program's end.
    DeleteFiles("*.KUV");
    DeleteFiles("*.PAL");
    DeleteFiles("*.WAV");
    EndProgram(0);
}

}  // namespace tavarix
