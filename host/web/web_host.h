// What the browser build adds to host.h: its presenter and the programs a
// page runs in itself.
#pragma once

#include "host/presenter.h"

namespace host {

// The page: canvas, keyboard and mouse (web_host.cpp).
extern const Presenter WEB_PRESENTER;

// Runs the reader with these arguments on the page's screen until it ends;
// its exit status. Linked into the game's page only (run_reader.cpp).
int RunPageReader(int argc, char** argv);

}  // namespace host
