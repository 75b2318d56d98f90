// The presenters of the browser build: the page, the only one.
#include "host/presenter.h"
#include "host/web/web_host.h"

namespace host {

const Presenter* const HOST_PRESENTERS[] = {&WEB_PRESENTER, nullptr};

}  // namespace host
