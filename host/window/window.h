// The window presenter (SDL2, loaded at run time).
#pragma once

#include "host/presenter.h"

namespace host {

extern const Presenter WINDOW_PRESENTER;

}  // namespace host
