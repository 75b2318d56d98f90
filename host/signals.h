// Signals for the presenters. Private to host/.
//
// The handlers only record the signal and write a byte to a self-pipe, so a
// presenter waiting in poll() wakes up; the work (quitting, redrawing after
// SIGWINCH, stopping for SIGTSTP) happens in ReadHostKey/PresentFrame.
// Every signal whose default action ends the process is caught: those that
// end it without a core (INT, TERM, HUP, PIPE, ALRM, USR1, USR2, the
// real-time ones, ...) go the quit path. Crash signals (SEGV, BUS, FPE,
// ILL, ABRT, and QUIT, TRAP, SYS, XCPU, whose default also dumps core) run
// the registered clean-up and restore functions, which must be
// async-signal-safe, and are raised again with the default action. SIGXFSZ
// is ignored: a write past the file size limit fails with EFBIG instead.
// A signal the parent left ignored (nohup) stays ignored, the program's own
// crashes aside. A quit ends by the signal itself (EndBySignal), so that
// the parent's wait sees how the program ended.
#pragma once

namespace host {

void InstallHostSignals();
// The end of the quit path, after the program's and the host's clean-up:
// runs the crash clean-up (the program's files, if any are left) and ends
// the process by the signal with its default action.
[[noreturn]] void EndBySignal(int sig);
void RemoveHostSignals();
// The read end of the self-pipe (readable after a signal), or -1.
int HostSignalFd();
// Empties the self-pipe.
void DrainHostSignals();
// Blocks every signal that may come from outside to end the process, for
// good: a program's clean-up calls it first, so that no second signal ends
// the process halfway through (the default actions are back by the time
// the terminal is restored, the program's files not yet gone).
void HoldOutsideSignals();
// The termination signal that arrived (SIGINT, SIGTERM, SIGHUP, ...), or 0.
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
// Called from the crash handler before re-raising; null for none. The
// clean-up (the program's files) runs first, the restore (the terminal)
// second.
void SetCrashRestore(void (*restore)());
void SetCrashCleanUp(void (*cleanUp)());

}  // namespace host
