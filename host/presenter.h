// The presenter table: what a presenter (a window, a terminal, a browser
// page) gives host.cpp, and what the host's core gives the presenters.
// Private to host/. Needs no SDL, ncurses or termios header, so that a
// presenter built without them (host/web) plugs in with a table of its own
// listed in its build's presenters.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "host/host.h"
#include "host/render.h"

namespace host {

struct Presenter {
    DisplayKind kind = DISPLAY_AUTO;
    // Whether it can be tried here at all; false sets *why to what is
    // missing (no display, no terminal), said when nothing else opens.
    bool (*usable)(std::string* why) = nullptr;
    // Asked for by name: the message when it is not usable (null: it is
    // tried anyway), and what comes before its error when it fails.
    const char* unusableAsked = nullptr;
    const char* failedAsked = "";
    // In the automatic choice, its failure to open as one of the reasons
    // ("{}" its error) and the next presenter tried; null: its error is the
    // answer (the last resort).
    const char* failedAuto = nullptr;
    bool (*open)(const HostOptions& options, std::string* error) = nullptr;
    void (*close)() = nullptr;
    // Draws ShownFrame(), or keeps it for when the display can take it.
    void (*present)() = nullptr;
    bool (*readKey)(int timeoutMs, std::string* key) = nullptr;
    // keepScreen: a child program takes the screen and draws on ours.
    void (*suspend)(bool keepScreen) = nullptr;
    void (*resume)() = nullptr;
    // Draws everything again from the frame, forgetting what it believes
    // is on the screen.
    void (*repaint)() = nullptr;
    // The terminal's size in cells (0 for a display that has none) and how
    // it shows pictures.
    int (*rows)() = nullptr;
    int (*columns)() = nullptr;
    Pictures (*pictures)() = nullptr;
};

// The presenters of this build, in the order the automatic choice tries
// them, ended by null (presenters.cpp).
extern const Presenter* const HOST_PRESENTERS[];

// frame.cpp
// The frame last handed to PresentFrame, to redraw from.
const FrameCopy& ShownFrame();
// Keeps the frame as the one shown; false when it equals the one kept.
bool KeepShownFrame(const Frame& frame);
// Forgets the frame kept, so the next one is drawn whatever it holds.
void ForgetShownFrame();
// Monotonic milliseconds.
int64_t HostNowMs();

// quit.cpp
// Ends the program for the user's close or a signal (0 for none): calls the
// quit handler, then, if it returns, closes the host and exits. Called again
// while the handler runs (it presented a frame or read a key), it returns at
// once and the caller goes on.
void HostQuit(int signal);
// What the quit path calls to close the audio device and the presenter
// before it exits (host.cpp sets it).
void SetHostCloser(void (*closer)());

// screenshot.cpp
// Writes the frame shown as screenshot-DATE-TIME.png in the current folder,
// never over a file, and says where on standard error.
void SaveScreenshot();

}  // namespace host
