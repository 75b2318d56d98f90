// Signals for the presenters. Private to host/.
//
// The handlers only record the signal and write a byte to a self-pipe, so a
// presenter waiting in poll() wakes up; the work (quitting, redrawing after
// SIGWINCH, stopping for SIGTSTP) happens in ReadHostKey/PresentFrame.
// Crash signals (SEGV, BUS, FPE, ILL, ABRT, and QUIT, TRAP, SYS, XCPU,
// XFSZ, whose default also dumps core) run the registered restore
// function, which must be async-signal-safe, and are raised again with the
// default action.
#pragma once

namespace host {

void InstallHostSignals();
void RemoveHostSignals();
// The read end of the self-pipe (readable after a signal), or -1.
int HostSignalFd();
// Empties the self-pipe.
void DrainHostSignals();
// The termination signal that arrived (SIGINT, SIGTERM, SIGHUP), or 0.
int PendingQuitSignal();
// True once after SIGWINCH / SIGTSTP arrived.
bool TakeResizeSignal();
bool TakeStopSignal();
// While the terminal is given up to a child program (or to plain output),
// or is not the presenter's at all (the window), Ctrl+Z must stop this
// process as it stops any other, a child included: with stop true,
// SIGTSTP gets back the action it had before InstallHostSignals; false
// catches it again.
void LetStopSignalStop(bool stop);
// Called from the crash handler before re-raising; null for none.
void SetCrashRestore(void (*restore)());

}  // namespace host
