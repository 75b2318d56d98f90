// Private to reader/platform: the hooks through which the emulated video
// memory and keyboard meet the outside world. host_platform.cpp installs
// the real set, test_platform.cpp the scripted one; video.cpp and
// keyboard.cpp do not know which runs them.
#pragma once

#include <string>

#include "host/host.h"

namespace quilview {

struct ReaderHooks {
    // Makes sure the presenter is up (opened, or taken back after standard
    // output had the terminal).
    void (*open)();
    // Shows screenCells as screenWidth x screenRows.
    void (*present)();
    // The rows the presenter can show at most, 0 when there is no limit.
    int (*availableRows)();
    // Whether the presenter can show a mode of this size; opens it first.
    bool (*canShow)(int columns, int rows);
    // Called before a mode switch takes effect; the real set leaves the
    // full-screen layout on the way back to 80x25.
    void (*modeChanging)(int columns, int rows);
    // A key text after a short wait (poll) or a longer one (wait); false
    // when none came. A wait that returns false is simply repeated.
    bool (*pollKey)(std::string* key);
    bool (*waitKey)(std::string* key);
    void (*delay)(int milliseconds);
    void (*write)(const char* text);
    void (*flush)();
    void (*writeError)(const char* text);
    void (*end)();
    // Standard input held the document: keys are to come from the
    // controlling terminal instead. Null where there is nothing to do.
    void (*terminalInput)();
};

extern ReaderHooks hooks;
extern host::DisplayKind displayChoice;

// Reset the video memory to the start-up state (80x25, blank) and empty
// the keyboard buffer.
void ResetMachine();
void ResetKeyboard();
// Brings screenRows in line with what the presenter can show now.
void NoteAvailableRows();

}  // namespace quilview
