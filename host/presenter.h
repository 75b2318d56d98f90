// The two presenters behind host.h, and what they share with host.cpp.
// Private to host/.
#pragma once

#include <cstdint>
#include <string>

#include "host/host.h"
#include "host/render.h"

namespace host {

// host.cpp
// The frame last handed to PresentFrame, to redraw from.
const FrameCopy& ShownFrame();
// Ends the program for the user's close or a signal (0 for none): calls the
// quit handler, then, if it returns, closes the host and exits. Called again
// while the handler runs (it presented a frame or read a key), it returns at
// once and the caller goes on.
void HostQuit(int signal);
// Monotonic milliseconds.
int64_t HostNowMs();

// window.cpp (SDL2)
bool OpenWindowPresenter(const HostOptions& options, std::string* error);
void CloseWindowPresenter();
void PresentWindow();
bool ReadWindowKey(int timeoutMs, std::string* key);

// terminal.cpp (ncursesw's terminfo)
bool OpenTerminalPresenter(const HostOptions& options, std::string* error);
void CloseTerminalPresenter();
// keepScreen: stay on the alternate screen for a child program.
void SuspendTerminalPresenter(bool keepScreen);
void ResumeTerminalPresenter();
void PresentTerminal();
// The whole frame drawn again, as after a resize.
void RepaintTerminal();
bool ReadTerminalKey(int timeoutMs, std::string* key);
int TerminalRows();
int TerminalColumns();
Pictures TerminalPictures();

}  // namespace host
