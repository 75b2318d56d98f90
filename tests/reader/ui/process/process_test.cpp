// quilview run in a real pseudo-terminal (tmux): the built-in manual's first
// screen, the help box, the farewell on a cleared terminal, a short terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/pty_session.h"
#include "tests/support/qvd_header.h"
#include "tests/support/test_support.h"
#include "tests/support/tmux_terminal.h"

namespace {

// quilview in a tmux session of its own. arguments: more of its command
// line, quoted for the shell; input: a shell command whose output is piped
// into it.
std::string Reader(const std::string& arguments = "", const std::string& input = "") {
    return (input.empty() ? "" : input + " | ") + "'" + QUILVIEW_PATH + "' --display terminal " +
           arguments;
}

std::string Coloured(const TmuxTerminal& terminal) {
    return terminal.Tmux("capture-pane -p -e");
}

// Bytes as the terminal would send them (a mouse report, say).
void SendBytes(const TmuxTerminal& terminal, const std::string& bytes) {
    std::string hex;
    char code[4];
    for (unsigned char c : bytes) {
        std::snprintf(code, sizeof code, " %02x", c);
        hex += code;
    }
    terminal.Tmux("send-keys -H" + hex);
}

// The colour escape sequences in force where text begins on the coloured
// capture: everything between the last plain character before it and it.
std::string SgrBefore(const std::string& coloured, const std::string& text) {
    size_t at = coloured.find(text);
    if (at == std::string::npos) return "not found";
    size_t start = at;
    while (start > 0 && (coloured[start - 1] == 'm' || coloured[start - 1] == ';' ||
                         coloured[start - 1] == '[' || coloured[start - 1] == '\x1B' ||
                         std::isdigit(static_cast<unsigned char>(coloured[start - 1])))) {
        --start;
    }
    return coloured.substr(start, at - start);
}

TEST(Process, ManualOn80x50WithHelpAndFarewell) {
    if (!HaveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
    TmuxTerminal terminal(80, 50, Reader());
    ASSERT_TRUE(terminal.WaitForText("QUILVIEW.QVD")) << terminal.Text();
    std::vector<std::string> lines = terminal.Lines();
    ASSERT_EQ(lines.size(), 50u) << terminal.Text();
    EXPECT_EQ(lines[0].rfind(" Quilview v1.0 (C) 2026 Zizio & Bril <<FREEWARE>>   [F1 - HELP]", 0),
              0u);
    EXPECT_NE(lines[49].find("File: 'QUILVIEW.QVD'"), std::string::npos) << lines[49];
    EXPECT_EQ(lines[49].rfind(" Lines: 1-", 0), 0u) << lines[49];

    // The link cursor is on the first link: its colour differs from the
    // second link's, which has the plain link colour.
    std::string coloured = Coloured(terminal);
    std::vector<std::string> links;
    for (size_t at = 0; (at = terminal.Text().find('[', at)) != std::string::npos; ++at) {
        std::string text = terminal.Text();
        size_t end = text.find(']', at);
        if (end == std::string::npos || at < text.find('\n')) continue;  // skip the title
        links.push_back(text.substr(at, end - at + 1));
        if (links.size() == 2) break;
    }
    ASSERT_EQ(links.size(), 2u) << terminal.Text();
    EXPECT_NE(SgrBefore(coloured, links[0]), SgrBefore(coloured, links[1])) << coloured;
    EXPECT_NE(SgrBefore(coloured, links[0]), "");

    terminal.Keys("F1");
    ASSERT_TRUE(terminal.WaitForText("Quilview online help")) << terminal.Text();
    EXPECT_NE(terminal.Text().find("<ESC>           -- Quit"), std::string::npos);
    terminal.Keys("Space");
    ASSERT_TRUE(terminal.WaitFor([](const std::string& screen) {
        return screen.find("Quilview online help") == std::string::npos;
    })) << terminal.Text();
    EXPECT_EQ(Coloured(terminal), coloured);  // the help box restored what it covered

    terminal.Keys("Escape");
    ASSERT_TRUE(terminal.WaitForText("EXIT=")) << terminal.Text();
    lines = terminal.Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Thanks for using Quilview!");
    EXPECT_EQ(lines[1], "(to read manuals, start Quilview without any command line parameters)");
    EXPECT_EQ(lines[2], "EXIT=0");
}

TEST(Process, A24RowTerminalGetsA24RowLayout) {
    if (!HaveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
    TmuxTerminal terminal(80, 24, Reader());
    ASSERT_TRUE(terminal.WaitForText("QUILVIEW.QVD")) << terminal.Text();
    std::vector<std::string> lines = terminal.Lines();
    ASSERT_EQ(lines.size(), 24u) << terminal.Text();
    EXPECT_EQ(lines[0].rfind(" Quilview v1.0", 0), 0u);
    // 22 text rows: the status bar counts them.
    EXPECT_EQ(lines[23].rfind(" Lines: 1-", 0), 0u) << lines[23];
    EXPECT_NE(lines[23].find("QUILVIEW.QVD"), std::string::npos);
    terminal.Keys("F1");
    ASSERT_TRUE(terminal.WaitForText("Quilview online help")) << terminal.Text();
    lines = terminal.Lines();
    // The 23-row box centred on 24 rows: top at row 0.
    EXPECT_NE(lines[1].find("Quilview online help"), std::string::npos) << terminal.Text();
    EXPECT_NE(lines[21].find("Press a key to continue.."), std::string::npos);
    terminal.Keys("Space");
    ASSERT_TRUE(terminal.WaitFor([](const std::string& screen) {
        return screen.find("Quilview online help") == std::string::npos;
    })) << terminal.Text();
    // A taller terminal: the layout follows, the status bar on the new last row.
    terminal.Tmux("resize-window -y 30");
    ASSERT_TRUE(terminal.WaitFor([&](const std::string&) {
        std::vector<std::string> now = terminal.Lines();
        return now.size() == 30 && now[29].rfind(" Lines: 1-", 0) == 0;
    })) << terminal.Text();
    terminal.Keys("Escape");
    ASSERT_TRUE(terminal.WaitForText("EXIT=0")) << terminal.Text();
}

// The reader turns SGR mouse reporting on (tmux then forwards the mouse) and
// off again on its way out; a click follows a link, the wheel scrolls.
TEST(Process, MouseClickFollowsALinkAndTheWheelScrolls) {
    if (!HaveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
    TempFolder folder("quilview-mouse");
    std::string text = QvdHeader({.wrap = false, .homeLabel = "", .indexLabel = ""});
    text += "{L:FAR}Far away{E}\n";
    for (int i = 2; i <= 120; ++i)
        text += "line " + std::to_string(i) + "\n";
    text += "<EOP>\n<LABEL:FAR>\nArrived.\n";
    std::string path = (folder.path / "mouse.qvd").string();
    { std::ofstream(path, std::ios::binary) << text; }
    TmuxTerminal terminal(80, 50, Reader("'" + path + "'"));
    ASSERT_TRUE(terminal.WaitForText(" Lines: 1-48/121")) << terminal.Text();
    EXPECT_EQ(terminal.Tmux("display -p '#{mouse_sgr_flag}#{mouse_standard_flag}'"), "11\n");

    SendBytes(terminal, "\x1b[<65;30;20M");  // the wheel, down: three lines
    ASSERT_TRUE(terminal.WaitForText(" Lines: 4-51/121")) << terminal.Text();
    SendBytes(terminal, "\x1b[<64;30;20M\x1b[<64;30;20M");  // up, twice: back at the top
    ASSERT_TRUE(terminal.WaitForText(" Lines: 1-48/121")) << terminal.Text();
    SendBytes(terminal, "\x1b[<0;40;2M\x1b[<0;40;2m");  // beside the link: nothing
    SendBytes(terminal, "\x1b[<0;3;2M\x1b[<0;3;2m");    // on it: followed
    ASSERT_TRUE(terminal.WaitForText("Arrived.")) << terminal.Text();
    EXPECT_NE(terminal.Text().find(" Lines: 1-1/1 "), std::string::npos) << terminal.Text();

    terminal.Keys("q");
    ASSERT_TRUE(terminal.WaitForText("EXIT=0")) << terminal.Text();
    EXPECT_EQ(terminal.Tmux("display -p '#{mouse_sgr_flag}#{mouse_standard_flag}'"), "00\n");
}

// Stray and crash signals to the reader showing its manual: the terminal's
// settings are back, the alternate screen is left, the cursor is shown, and
// the status names the signal.
TEST(Process, StrayAndCrashSignalsRestoreTheTerminal) {
    const int SIGNALS[] = {SIGQUIT, SIGSEGV, SIGUSR1, SIGPIPE, SIGHUP, SIGUSR2};
    TempFolder folder("quilview-signals");
    std::vector<std::unique_ptr<PtySession>> terminals;
    for (size_t i = 0; i < std::size(SIGNALS); i++) {
        std::string here = (folder.path / std::to_string(i)).string();
        std::filesystem::create_directories(here);
        terminals.push_back(std::make_unique<PtySession>());
        ASSERT_TRUE(terminals.back()->Start(
            {"sh", "-c",
             "stty -g > \"$HERE/before\"; sh -c 'echo $$ > \"$HERE/pid\"; exec \"$READER\" "
             "--display terminal'; echo $? > \"$HERE/status\"; stty -g > \"$HERE/after.tmp\"; "
             "mv \"$HERE/after.tmp\" \"$HERE/after\"; sleep 60"},
            {"HERE=" + here, std::string("READER=") + QUILVIEW_PATH, "TERM=xterm-256color",
             "DISPLAY=", "WAYLAND_DISPLAY="},
            80, 50));
    }
    std::vector<PtySession*> all;
    for (auto& t : terminals)
        all.push_back(t.get());
    auto waitAll = [&](const std::function<bool(size_t)>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            bool every = true;
            for (size_t i = 0; i < all.size(); i++)
                every = every && done(i);
            if (every) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            PumpSessions(all, 20);
        }
    };
    ASSERT_TRUE(waitAll([&](size_t i) { return all[i]->Shows("QUILVIEW.QVD"); }));
    for (size_t i = 0; i < all.size(); i++) {
        std::string here = (folder.path / std::to_string(i)).string();
        ASSERT_EQ(kill(pid_t(NumberInFile(here + "/pid")), SIGNALS[i]), 0);
    }
    EXPECT_TRUE(waitAll([&](size_t i) {
        return std::filesystem::exists(folder.path / std::to_string(i) / "after");
    }));
    for (size_t i = 0; i < all.size(); i++) {
        SCOPED_TRACE(strsignal(SIGNALS[i]));
        std::filesystem::path here = folder.path / std::to_string(i);
        EXPECT_EQ(ReadWholeFile(here / "status"), std::to_string(128 + SIGNALS[i]) + "\n");
        EXPECT_EQ(ReadWholeFile(here / "after"), ReadWholeFile(here / "before"));
        const std::string& raw = all[i]->raw;
        EXPECT_NE(raw.rfind("\x1b[?1049l"), std::string::npos);
        EXPECT_GT(raw.rfind("\x1b[?1049l") + 1, raw.rfind("\x1b[?1049h") + 1);
        EXPECT_GT(raw.rfind("\x1b[?25h") + 1, raw.rfind("\x1b[?25l") + 1);
    }
}

// The reader shows only text, so it asks the terminal nothing about
// pictures (and waits for no answer) on a terminal that could show them.
TEST(Process, AsksTheTerminalNothingAboutPictures) {
    PtySession terminal;
    ASSERT_TRUE(
        terminal.Start({"env", "-u", "TMUX", "-u", "STY", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                        "TERM=xterm-256color", QUILVIEW_PATH, "--display", "terminal"},
                       {}, 80, 50));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!terminal.Shows("QUILVIEW.QVD") && std::chrono::steady_clock::now() < deadline)
        PumpSessions({&terminal}, 20);
    ASSERT_TRUE(terminal.Shows("QUILVIEW.QVD")) << terminal.Text();
    EXPECT_EQ(terminal.raw.find("\x1b_G"), std::string::npos);    // kitty's query
    EXPECT_EQ(terminal.raw.find("\x1b[c"), std::string::npos);    // the device attributes
    EXPECT_EQ(terminal.raw.find("\x1b[16t"), std::string::npos);  // the cell size
}

// The conversion menu makes its temporary file before it asks whether to
// keep the wrapping; a signal or a closed terminal at that question ends
// the reader with the temporary removed and no output made.
TEST(Process, TheConversionMenuLeavesNoTemporaryWhenEndedAtItsQuestion) {
    TempFolder folder("quilview-convert");
    std::string doc = QvdHeader({.highlightColor = "0E", .homeLabel = "", .indexLabel = ""}) +
                      "A document to convert.\n";
    const int HANG_UP = 0;
    const int ENDINGS[] = {SIGTERM, SIGINT, SIGHUP, HANG_UP};
    std::vector<std::unique_ptr<PtySession>> terminals;
    std::vector<std::filesystem::path> folders;
    for (size_t i = 0; i < std::size(ENDINGS); i++) {
        folders.push_back(folder.path / std::to_string(i));
        std::filesystem::create_directories(folders.back());
        std::ofstream(folders.back() / "doc.qvd", std::ios::binary) << doc;
        terminals.push_back(std::make_unique<PtySession>());
        ASSERT_TRUE(terminals.back()->Start(
            {"sh", "-c", "cd \"$HERE\" && exec \"$READER\" --display terminal doc.qvd"},
            {"HERE=" + folders.back().string(), std::string("READER=") + QUILVIEW_PATH,
             "TERM=xterm-256color", "DISPLAY=", "WAYLAND_DISPLAY="},
            80, 50));
    }
    std::vector<PtySession*> all;
    for (auto& t : terminals)
        all.push_back(t.get());
    auto waitAll = [&](const std::function<bool(PtySession&)>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            bool every = true;
            for (PtySession* t : all)
                every = every && done(*t);
            if (every) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::vector<PtySession*> open;
            for (PtySession* t : all)
                if (t->master >= 0) open.push_back(t);
            PumpSessions(open, 20);
        }
    };
    // Each step waits for its screen, then types.
    const std::pair<const char*, const char*> steps[] = {
        {"A document to convert.", "c"},
        {"Make your choise!", "1"},
        {"? (y/N)", "y"},
        {"Save the file with current wrapping?", ""},
    };
    for (const auto& step : steps) {
        // Named copies: clang 14 cannot capture a structured binding.
        const char* screen = step.first;
        const char* keys = step.second;
        ASSERT_TRUE(waitAll([&](PtySession& t) { return t.Shows(screen); }))
            << screen << "\n"
            << all[0]->Text().substr(all[0]->Text().size() > 300 ? all[0]->Text().size() - 300 : 0);
        for (PtySession* t : all)
            t->Type(keys);
    }
    for (size_t i = 0; i < all.size(); i++) {
        bool temporary = false;
        for (const auto& e : std::filesystem::directory_iterator(folders[i]))
            temporary = temporary || e.path().filename().string().rfind(".doc.TXT.", 0) == 0;
        EXPECT_TRUE(temporary) << "no temporary while the question is asked";
        if (ENDINGS[i] == HANG_UP) {
            all[i]->HangUp();
        } else {
            kill(all[i]->pid, ENDINGS[i]);
        }
    }
    EXPECT_TRUE(waitAll([](PtySession& t) { return t.Ended(); }));
    for (size_t i = 0; i < all.size(); i++) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folders[i]))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"doc.qvd"}) << "ending " << ENDINGS[i];
    }
}

// A UTF-8 document in a UTF-8 terminal: the umlauts as they were written,
// the status bar saying how it was read; told to read CP437, the old
// mojibake. Down a pipe (FILE -) it shows the same, keys coming from the
// terminal.
TEST(Process, CtrlLRepaintsWhatWasWrittenBehindTheReadersBack) {
    if (!HaveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
    TmuxTerminal terminal(80, 50, Reader());
    ASSERT_TRUE(terminal.WaitForText("QUILVIEW.QVD")) << terminal.Text();
    const std::string before = Coloured(terminal);
    // A background job (or write) puts bytes on the reader's terminal.
    std::string tty = terminal.Tmux("display -p '#{pane_tty}'");
    tty.erase(tty.find_last_not_of("\n") + 1);
    {
        std::ofstream out(tty);
        ASSERT_TRUE(out) << tty;
        out << "\x1B[5;1H\x1B[41mSTRAY BYTES OF A BACKGROUND JOB\x1B[0m" << std::flush;
    }
    ASSERT_TRUE(terminal.WaitForText("STRAY BYTES")) << terminal.Text();
    terminal.Keys("C-l");
    ASSERT_TRUE(terminal.WaitFor([](const std::string& screen) {
        return screen.find("STRAY BYTES") == std::string::npos;
    })) << terminal.Text();
    EXPECT_EQ(Coloured(terminal), before);
    terminal.Keys("q");
    ASSERT_TRUE(terminal.WaitForText("EXIT=0")) << terminal.Text();
}

TEST(Process, APipeShowsItsProgressAndStopsAtTheLimit) {
    if (!HaveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
    {
        // A slow pipe: the bytes so far while it waits, then the document.
        TmuxTerminal terminal(80, 50, Reader("-", "(printf 'a\\nb\\n'; sleep 2; printf 'c\\n')"));
        ASSERT_TRUE(terminal.WaitForText("4 bytes read")) << terminal.Text();
        EXPECT_NE(terminal.Text().find("Loading, please wait.."), std::string::npos);
        ASSERT_TRUE(terminal.WaitForText("Lines: 1-3/3")) << terminal.Text();
        terminal.Keys("q");
        ASSERT_TRUE(terminal.WaitForText("EXIT=0")) << terminal.Text();
    }
    // An endless pipe ends at the line limit (about 1 GB of "y"), named in
    // the message; then the load fails with exit status 1.
    TmuxTerminal terminal(80, 50, Reader("-", "yes"));
    ASSERT_TRUE(terminal.WaitForText("lines, the most a document may hold..", 60))
        << terminal.Text();
    EXPECT_NE(terminal.Text().find("'-' holds more than 536870911 lines"), std::string::npos);
    terminal.Keys("x");
    ASSERT_TRUE(terminal.WaitForText("Loading failed, quitting..")) << terminal.Text();
    terminal.Keys("x");
    ASSERT_TRUE(terminal.WaitForText("EXIT=1")) << terminal.Text();
}

TEST(Process, Utf8DocumentShowsItsUmlauts) {
    if (!HaveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
    std::string fixture = std::string(UTF8_FIXTURES) + "/finnish.txt";
    struct Case {
        const char* what;
        std::string arguments, input;
        const char* first;  // the first text row
        const char* file;   // the status bar's file part
    } cases[] = {
        {"auto", "'" + fixture + "'", "", "Hyvää päivää!", " (UTF-8)"},
        {"cp437", "--encoding cp437 '" + fixture + "'", "", "Hyv├ñ├ñ p├ñiv├ñ├ñ!", "finnish.txt'"},
        {"pipe", "-", "cat '" + fixture + "'", "Hyvää päivää!", "File: '-' (UTF-8)"},
        // Any name of a piped standard input: keys still come from the terminal.
        {"/dev/stdin", "/dev/stdin", "cat '" + fixture + "'", "Hyvää päivää!",
         "File: '/dev/stdin' (UTF-8)"},
        {"/proc/self/fd/0", "/proc/self/fd/0", "cat '" + fixture + "'", "Hyvää päivää!",
         "File: '/proc/self/fd/0' (UTF-8)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TmuxTerminal terminal(80, 50, Reader(c.arguments, c.input));
        ASSERT_TRUE(terminal.WaitForText("Lines: 1-")) << terminal.Text();
        std::vector<std::string> lines = terminal.Lines();
        ASSERT_EQ(lines.size(), 50u);
        EXPECT_EQ(lines[1], c.first);
        EXPECT_EQ(lines[2].find("Öljyä, äyriäisiä ja Åland."),
                  c.what[0] == 'c' ? std::string::npos : 0u);
        EXPECT_NE(lines[49].find(c.file), std::string::npos) << lines[49];
        bool utf8 = c.what[0] != 'c';
        EXPECT_EQ(lines[49].size() >= 8 && lines[49].substr(lines[49].size() - 8) == " (UTF-8)",
                  utf8)
            << lines[49];
        terminal.Keys("q");
        ASSERT_TRUE(terminal.WaitForText("EXIT=0")) << terminal.Text();
    }
}

TEST(Process, TooSmallTerminalTakesNoKeysAndAPopUpComesBackWhole) {
    if (!HaveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
    TmuxTerminal terminal(80, 25, Reader());
    ASSERT_TRUE(terminal.WaitForText("QUILVIEW.QVD")) << terminal.Text();
    std::string shown = terminal.Text();
    terminal.Tmux("resize-window -x 80 -y 8");
    ASSERT_TRUE(terminal.WaitForText("This terminal is 8 rows tall; the screen"))
        << terminal.Text();
    // Typed blind: paging on, and Esc, which would end the reader.
    terminal.Keys("PageDown Down Escape");
    terminal.Tmux("resize-window -x 80 -y 25");
    EXPECT_TRUE(terminal.WaitFor([&](const std::string& screen) { return screen == shown; }))
        << terminal.Text();
    // A pop-up open while the terminal grows is drawn whole on the new size.
    terminal.Keys("F1");
    ASSERT_TRUE(terminal.WaitForText("Press a key to continue..")) << terminal.Text();
    terminal.Tmux("resize-window -x 80 -y 40");
    EXPECT_TRUE(terminal.WaitFor([](const std::string& screen) {
        return screen.find("╔") != std::string::npos && screen.find("╚") != std::string::npos &&
               screen.find("Quilview online help") != std::string::npos &&
               screen.find("Press a key to continue..") != std::string::npos &&
               screen.find("Lines: 1-") != std::string::npos;
    })) << terminal.Text();
    terminal.Keys("Space");
    ASSERT_TRUE(terminal.WaitFor([](const std::string& screen) {
        return screen.find("Quilview online help") == std::string::npos;
    })) << terminal.Text();
    EXPECT_EQ(terminal.Text().find("EXIT="), std::string::npos);
}

}  // namespace
