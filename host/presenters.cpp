// The presenters of the Linux build, in the order the automatic choice
// tries them: a window where there is a display, else the terminal.
#include "host/presenter.h"
#include "host/terminal/terminal.h"
#include "host/window/window.h"

namespace host {

const Presenter* const HOST_PRESENTERS[] = {&WINDOW_PRESENTER, &TERMINAL_PRESENTER, nullptr};

}  // namespace host
