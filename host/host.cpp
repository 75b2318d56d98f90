// The host's one presenter: chosen once by OpenHost from HOST_PRESENTERS
// (--display names one, auto takes the first that opens), then every
// frame, key read, suspend and size question goes through its table.
#include "host/host.h"

#include <unistd.h>

#include <cstdlib>

#include "host/presenter.h"
#include "host/signals.h"

namespace host {

namespace {

const Presenter* chosen = nullptr;
DisplayKind chosenKind = DISPLAY_TERMINAL;  // kept after closing

void CloseForQuit() {
    CloseHostAudio();
    CloseHost();
}

// "{}" in the pattern replaced by the text.
std::string Fill(const char* pattern, const std::string& text) {
    std::string out = pattern;
    size_t at = out.find("{}");
    return at == std::string::npos ? out : out.replace(at, 2, text);
}

// --display auto: the first presenter that opens. A failure of the last
// resort is the answer; otherwise every reason is given, joined by "and".
const Presenter* OpenFirst(const HostOptions& options, std::string* error) {
    std::string reasons;
    for (const Presenter* const* p = HOST_PRESENTERS; *p != nullptr; ++p) {
        std::string why;
        if ((*p)->usable(&why)) {
            if ((*p)->open(options, &why)) {
                return *p;
            }
            if ((*p)->failedAuto == nullptr) {
                *error = why;
                return nullptr;
            }
            why = Fill((*p)->failedAuto, why);
        }
        reasons += (reasons.empty() ? "" : " and ") + why;
    }
    *error = reasons;
    return nullptr;
}

// --display NAME: that presenter or its error.
const Presenter* OpenNamed(const HostOptions& options, std::string* error) {
    for (const Presenter* const* p = HOST_PRESENTERS; *p != nullptr; ++p) {
        if ((*p)->kind != options.display) {
            continue;
        }
        std::string why;
        if ((*p)->unusableAsked != nullptr && !(*p)->usable(&why)) {
            *error = (*p)->unusableAsked;
            return nullptr;
        }
        if (!(*p)->open(options, &why)) {
            *error = (*p)->failedAsked + why;
            return nullptr;
        }
        return *p;
    }
    *error = "this build has no such display";
    return nullptr;
}

}  // namespace

bool OpenHost(const HostOptions& options, std::string* error) {
    if (chosen != nullptr) {
        return true;
    }
    chosen =
        options.display == DISPLAY_AUTO ? OpenFirst(options, error) : OpenNamed(options, error);
    if (chosen == nullptr) {
        return false;
    }
    chosenKind = chosen->kind;
    SetHostCloser(CloseForQuit);
    ForgetShownFrame();
    return true;
}

DisplayKind HostDisplayKind() {
    return chosenKind;
}

void CloseHost() {
    if (chosen == nullptr) {
        return;
    }
    const Presenter* closing = chosen;
    chosen = nullptr;
    closing->close();
    ForgetShownFrame();
}

void SuspendHost() {
    if (chosen != nullptr) {
        chosen->suspend(false);
    }
}

void SuspendHostForChild() {
    if (chosen != nullptr) {
        chosen->suspend(true);
    }
}

void ResumeHost() {
    unsetenv(HELD_SCREEN_VARIABLE);
    if (chosen != nullptr) {
        chosen->resume();
    }
}

void PresentFrame(const Frame& frame) {
    if (chosen == nullptr) {
        return;
    }
    if (PendingQuitSignal() != 0) {
        HostQuit(PendingQuitSignal());
    }
    if (KeepShownFrame(frame)) {
        chosen->present();
    }
}

void RepaintScreen() {
    if (chosen != nullptr) {
        chosen->repaint();
    }
}

bool ReadHostKey(int timeoutMs, std::string* key) {
    key->clear();
    if (chosen == nullptr) {
        if (timeoutMs > 0) {
            usleep(static_cast<useconds_t>(timeoutMs) * 1000);
        }
        return false;
    }
    return chosen->readKey(timeoutMs < 0 ? 0 : timeoutMs, key);
}

Pictures HostPictures() {
    return chosen != nullptr ? chosen->pictures() : PICTURES_BLOCKS;
}

int HostTerminalRows() {
    return chosen != nullptr ? chosen->rows() : 0;
}

int HostTerminalColumns() {
    return chosen != nullptr ? chosen->columns() : 0;
}

}  // namespace host
