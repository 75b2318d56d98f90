// What the browser build adds to host.h: the programs a page runs in
// itself.
#pragma once

namespace host {

// Runs the reader with these arguments on the page's screen until it ends;
// its exit status. Linked into the game's page only (run_reader.cpp).
int RunPageReader(int argc, char** argv);

}  // namespace host
