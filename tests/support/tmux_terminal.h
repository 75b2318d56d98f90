// A program run in a tmux session of its own (a private socket, no user
// configuration): its screen as text, keys typed, resizes, waits with a
// deadline.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A captured screen's rows, each without its newline.
std::vector<std::string> ScreenLines(const std::string& text);

class TmuxTerminal {
  public:
    // command: a shell command line; after it ends the pane stays, showing
    // "EXIT=status".
    TmuxTerminal(int columns, int rows, const std::string& command);
    ~TmuxTerminal();
    TmuxTerminal(const TmuxTerminal&) = delete;
    TmuxTerminal& operator=(const TmuxTerminal&) = delete;

    std::string Tmux(const std::string& arguments) const;
    std::string Text() const;
    std::vector<std::string> Lines() const;
    // tmux send-keys arguments: "Enter", "Escape", "-l text", ...
    void Keys(const std::string& keys) const;
    void Resize(int columns, int rows) const;
    // Polls the screen until the condition holds, at most `seconds`.
    bool WaitFor(const std::function<bool(const std::string&)>& condition,
                 double seconds = 10) const;
    bool WaitForText(const std::string& text, double seconds = 10) const;

  private:
    std::string socket_;
};
