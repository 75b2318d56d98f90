// The window presenter (SDL2, loaded at run time).
#pragma once

#include "host/presenter.h"

namespace host {

extern const Presenter WINDOW_PRESENTER;

// display_loss.cpp: the X server's going away ends the program through
// the quit path for SIGHUP; after that the window is not touched.
void CatchDisplayLoss(const char* videoDriver);
bool DisplayLost();
// True, once, after a request to the X server failed (the window manager
// went and took the window's frame): the presenter takes the quit path.
bool TakeWindowSystemFailure();

}  // namespace host
