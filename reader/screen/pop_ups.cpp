// The keys of pop-ups, and the redraw of whatever is on the screen when
// the terminal's rows change while a pop-up waits.
//
// The screen under every pop-up is drawn by whoever owns it (the viewer);
// each pop-up on top registers its own drawing while it is open. After a
// resize the owner draws its screen for the new rows, and every open
// pop-up, oldest first, saves that screen again into its slot of the
// saved-screen stack and draws itself over it, so the screen is right at
// once and each pop-up still restores what now lies under it.
#include <vector>

#include "reader/screen/screen.h"

namespace quilview {

namespace {

struct PopUp {
    void (*draw)(const void* data);
    const void* data;
    int slot;  // its saved screen in the stack, -1 for none
};

void (*screenRedraw)() = nullptr;
std::vector<PopUp> popUps;
bool extendedPending = false;  // the last byte handed out was an extended key's 0

}  // namespace

void SetScreenRedraw(void (*redraw)()) {
    screenRedraw = redraw;
}

void OpenPopUp(void (*draw)(const void* data), const void* data, bool saved) {
    popUps.push_back({draw, data, saved ? screenStackDepth - 1 : -1});
}

void ClosePopUp() {
    if (!popUps.empty()) popUps.pop_back();
}

void RedrawAfterResize() {
    uint8_t attribute = currentAttribute;
    if (screenRedraw) {
        screenRedraw();
    } else {
        // Nobody draws the screen under them: the oldest pop-up's saved
        // screen stands for it.
        for (const PopUp& popUp : popUps) {
            if (popUp.slot < 0) continue;
            RestoreScreen(popUp.slot);
            break;
        }
    }
    for (const PopUp& popUp : popUps) {
        ResaveScreen(popUp.slot);
        popUp.draw(popUp.data);
    }
    currentAttribute = attribute;
}

uint8_t ReadScreenKey() {
    for (;;) {
        if (TakeScreenResize()) RedrawAfterResize();
        if (!KeyPressed()) continue;
        uint8_t key = ReadKey();
        bool scanCode = extendedPending;
        extendedPending = !scanCode && key == 0;
        if (!scanCode && key == host::CODE_CTRL_L) {
            RepaintDisplay();
            continue;
        }
        return key;
    }
}

}  // namespace quilview
