// A program run in a pseudo-terminal of its own, for the process tests that
// close the terminal under it or signal it: what it writes is gathered, keys
// are typed, and the terminal can be hung up.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct PtySession {
    pid_t pid = -1;     // the program started (a shell, usually)
    int master = -1;    // -1 once hung up
    std::string raw;    // every byte written to the terminal
    bool gone = false;  // the terminal reported its end

    PtySession() = default;
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;
    ~PtySession();

    // Starts argv on a terminal of the given size with env added to the
    // environment. False when no pseudo-terminal could be had.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               int columns = 80, int rows = 25);
    void Type(const std::string& keys);
    // Closes the terminal's master side: the session gets the hang-up.
    void HangUp();
    // What was written, escape sequences taken out.
    std::string Text() const;
    bool Shows(const std::string& text) const { return Text().find(text) != std::string::npos; }
    // Reaps the started program if it ended; true once it has.
    bool Ended(int* status = nullptr);
};

// Reads whatever the sessions wrote, waiting at most milliseconds for the
// first byte.
void PumpSessions(const std::vector<PtySession*>& sessions, int milliseconds);

// True when no process of that id runs any more (gone, or a zombie).
bool ProcessGone(pid_t pid);

// The number in a file such as a pid file, or 0.
long NumberInFile(const std::string& path);
