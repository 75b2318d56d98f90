// The terminal presenter (ncursesw's terminfo, termios).
#pragma once

#include "host/presenter.h"

namespace host {

extern const Presenter TERMINAL_PRESENTER;

}  // namespace host
