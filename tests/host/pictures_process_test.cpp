// host_demo on a pseudo-terminal of the test's own, the test playing the
// terminal: it answers (or not) the start-up questions and reads every byte
// the presenter writes, to see which protocol was chosen, that a fade
// replaces one kitty image, and that the image is deleted on the way out,
// a SIGTERM included.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

// RunDemo holds back its reply until this appears in the output, and the tests take its presence
// as proof that the terminal was asked.
const char* const DA1_QUERY = "\x1b[c";
const std::string KITTY_OK = "\x1b_Gi=31;OK\x1b\\";
// The 4 among the attributes announces sixel graphics; DA1_PLAIN differs just in lacking it.
const std::string DA1_SIXEL = "\x1b[?62;4;22c";
const std::string DA1_PLAIN = "\x1b[?62;22c";
// Holds the image id and the placement id, so counting this prefix counts transmissions of the
// same image to the same place. It stops before the keys that may vary.
const std::string KITTY_IMAGE = "\x1b_Ga=T,f=100,i=1957,p=1,";
const std::string KITTY_DELETE = "\x1b_Ga=d,d=I,i=1957,q=2\x1b\\";
const std::string ALT_SCREEN_OFF = "\x1b[?1049l";

struct DemoRun {
    std::vector<std::string> args;
    std::string answer;               // written once the DA1 query is seen; empty: none
    std::string typedFirst;           // written before the answer
    const char* tmux = nullptr;       // $TMUX
    bool terminate = false;           // SIGTERM once a picture is out
    const char* sty = nullptr;        // $STY
    bool pixelsInIoctl = true;        // false: the size ioctl leaves them 0, as over ssh
    const char* colorterm = nullptr;  // $COLORTERM
    int answerDelayMs = 0;            // after the DA1 query is seen
};

struct Result {
    int status = -1;
    std::string output;
    std::string log;
    long peakRssKb = 0;  // the program's largest resident set
    std::string choice;  // what TAVARIX_LOG received
};

Result RunDemo(const DemoRun& run, int columns = 80) {
    Result result;
    TempFolder folder("pictures-process");
    std::string logPath = (folder.path / "log").string();
    std::string choicePath = (folder.path / "choice").string();
    winsize size = {};
    size.ws_row = 25;
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_xpixel = static_cast<unsigned short>(run.pixelsInIoctl ? columns * 10 : 0);
    size.ws_ypixel = run.pixelsInIoctl ? 500 : 0;
    int master = -1;
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        return result;
    }
    if (child == 0) {
        setenv("TERM", "xterm-256color", 1);
        if (run.sty != nullptr) {
            setenv("STY", run.sty, 1);
        } else {
            unsetenv("STY");
        }
        if (run.tmux != nullptr) {
            setenv("TMUX", run.tmux, 1);
        } else {
            unsetenv("TMUX");
        }
        unsetenv("TAVARIX_PICTURES");
        unsetenv("TAVARIX_COLORS");
        setenv("TAVARIX_LOG", choicePath.c_str(), 1);
        if (run.colorterm != nullptr) {
            setenv("COLORTERM", run.colorterm, 1);
        } else {
            unsetenv("COLORTERM");
        }
        std::vector<const char*> argv = {HOST_DEMO_PATH, "--display", "terminal", "--log",
                                         logPath.c_str()};
        for (const std::string& arg : run.args) {
            argv.push_back(arg.c_str());
        }
        argv.push_back(nullptr);
        execv(HOST_DEMO_PATH, const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    bool asked = false, answered = false, terminated = false;
    auto askedAt = std::chrono::steady_clock::now();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    for (;;) {
        pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            char buffer[65536];
            ssize_t got = read(master, buffer, sizeof buffer);
            if (got <= 0) {
                break;  // the terminal closed: the program is gone
            }
            result.output.append(buffer, static_cast<size_t>(got));
        }
        if (!asked && result.output.find(DA1_QUERY) != std::string::npos) {
            asked = true;
            askedAt = std::chrono::steady_clock::now();
        }
        if (asked && !answered &&
            std::chrono::steady_clock::now() - askedAt >=
                std::chrono::milliseconds(run.answerDelayMs)) {
            answered = true;
            std::string reply = run.typedFirst + run.answer;
            if (!reply.empty() && write(master, reply.data(), reply.size()) < 0) {
                break;
            }
        }
        bool pictureOut =
            result.output.find(KITTY_IMAGE) != std::string::npos &&
            result.output.find("m=0;", result.output.find(KITTY_IMAGE)) != std::string::npos;
        if (run.terminate && !terminated && pictureOut) {
            terminated = true;
            kill(child, SIGTERM);
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            break;
        }
    }
    rusage usage{};
    wait4(child, &status, 0, &usage);
    result.peakRssKb = usage.ru_maxrss;
    close(master);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.log = ReadWholeFile(logPath);
    result.choice = ReadWholeFile(choicePath);
    return result;
}

// Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice in
// "aaa".
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST(PicturesProcess, TheTerminalsAnswersChooseTheProtocol) {
    struct Case {
        const char* name;
        DemoRun run;
        const char* chosen;
        bool asked;  // the questions were written
    } cases[] = {
        {"kitty answers",
         {{"--screen", "picture"}, KITTY_OK + DA1_PLAIN, "", nullptr, false},
         "kitty",
         true},
        {"DA1 lists 4", {{"--screen", "picture"}, DA1_SIXEL, "", nullptr, false}, "sixel", true},
        {"DA1 without 4", {{"--screen", "picture"}, DA1_PLAIN, "", nullptr, false}, "blocks", true},
        {"no answer at all", {{"--screen", "picture"}, "", "", nullptr, false}, "blocks", true},
        {"inside tmux nothing is asked",
         {{"--screen", "picture"}, KITTY_OK + DA1_SIXEL, "", "/tmp/tmux-1/default,1,0", false},
         "blocks",
         false},
        {"inside tmux, sixel when asked for",
         {{"--screen", "picture", "--pictures", "sixel"},
          DA1_PLAIN,
          "",
          "/tmp/tmux-1/d,1,0",
          false},
         "sixel",
         true},
        {"blocks when asked for, nothing asked",
         {{"--screen", "picture", "--pictures", "blocks"},
          KITTY_OK + DA1_SIXEL,
          "",
          nullptr,
          false},
         "blocks",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result result = RunDemo(c.run);
        EXPECT_EQ(result.status, 0);
        // The line break is part of the search, so a longer word that merely starts with the
        // protocol's name doesn't pass.
        EXPECT_NE(result.log.find(std::string("pictures ") + c.chosen + "\n"), std::string::npos)
            << result.log;
        EXPECT_EQ(result.output.find(DA1_QUERY) != std::string::npos, c.asked);
        std::string chosen = c.chosen;
        EXPECT_EQ(result.output.find(KITTY_IMAGE) != std::string::npos, chosen == "kitty");
        // The start of a sixel picture with its raster attributes: pixel aspect 1:1, size 640 x
        // 480.
        EXPECT_EQ(result.output.find("\x1bPq\"1;1;640;480") != std::string::npos,
                  chosen == "sixel");
        // Half blocks only when the picture is not in pixels.
        EXPECT_EQ(result.output.find("\xe2\x96\x80") != std::string::npos, chosen == "blocks");
        if (chosen == "kitty") {
            EXPECT_EQ(Count(result.output, KITTY_DELETE), 1u);
        } else {
            EXPECT_EQ(result.output.find("a=d"), std::string::npos);
        }
    }
}

// Cell and area sizes no terminal has, with no pixels in the size ioctl
// (as over ssh) so that the answers are all there is: they are ignored and
// the picture is shown, bounded, in a process that stays small.
TEST(PicturesProcess, AbsurdSizeAnswersLeaveTheProgramRunningAndSmall) {
    const std::string absurd = "\x1b[6;100000;100000t\x1b[4;1048576;1048576t";
    struct Case {
        const char* name;
        std::string answer;
        const char* chosen;
    } cases[] = {
        {"kitty", KITTY_OK + absurd + DA1_PLAIN, "kitty"},
        {"sixel", absurd + DA1_SIXEL, "sixel"},
        {"blocks", absurd + DA1_PLAIN, "blocks"},
    };
    const long MAX_RSS_KB = 64 * 1024;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoRun run{{"--screen", "picture", "--wait-ms", "500"}, c.answer, "", nullptr, false};
        run.pixelsInIoctl = false;
        Result result = RunDemo(run);
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.log.find(std::string("pictures ") + c.chosen + "\n"), std::string::npos)
            << result.log;
        EXPECT_NE(result.log.find("done"), std::string::npos) << result.log;
        EXPECT_LT(result.peakRssKb, MAX_RSS_KB);
        // The default 8x16 cells of 80x24 rows: a 512x384 picture.
        std::string chosen = c.chosen;
        if (chosen == "kitty") {
            EXPECT_NE(result.output.find(KITTY_IMAGE), std::string::npos);
        } else if (chosen == "sixel") {
            EXPECT_NE(result.output.find("\x1bPq\"1;1;512;384"), std::string::npos);
        } else {
            EXPECT_NE(result.output.find("\xe2\x96\x80"), std::string::npos);
        }
    }
}

// The distinct colours set by the SGR sequences the program wrote, of one
// form: 5 for xterm's 256 ("38;5;N"), 2 for true colour ("38;2;R;G;B").
std::set<std::string> Colours(const std::string& output, int form) {
    std::set<std::string> found;
    for (size_t at = output.find("\x1b["); at != std::string::npos;
         at = output.find("\x1b[", at + 1)) {
        size_t end = output.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || output[end] != 'm') {
            continue;
        }
        std::vector<int> params;
        std::string number;
        for (size_t i = at + 2; i <= end; ++i) {
            if (i == end || output[i] == ';') {
                params.push_back(number.empty() ? 0 : std::stoi(number));
                number.clear();
            } else {
                number += output[i];
            }
        }
        for (size_t i = 0; i < params.size(); ++i) {
            if ((params[i] == 38 || params[i] == 48) && i + 1 < params.size()) {
                size_t length = params[i + 1] == 5 ? 1 : params[i + 1] == 2 ? 3 : 0;
                std::string colour = std::to_string(params[i]);
                for (size_t k = 1; k <= length + 1 && i + k < params.size(); ++k) {
                    colour += ";" + std::to_string(params[i + k]);
                }
                if (params[i + 1] == form) {
                    found.insert(colour);
                }
                i += length + 1;
            }
        }
    }
    return found;
}

// TERM=xterm-256color without COLORTERM, as over most ssh links: a picture
// in half blocks uses xterm's 256 colours; --colors 16 keeps to the 16, and
// COLORTERM=truecolor still gives true colour.
TEST(PicturesProcess, TwoHundredFiftySixColoursWhereTheTerminalHasThem) {
    struct Case {
        const char* name;
        std::vector<std::string> extra;
        const char* colorterm;
        bool cube, trueColour;
    } cases[] = {
        {"xterm-256color", {}, nullptr, true, false},
        {"--colors 16", {"--colors", "16"}, nullptr, false, false},
        {"COLORTERM=truecolor", {}, "truecolor", false, true},
        {"--colors 256 over truecolor", {"--colors", "256"}, "truecolor", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoRun run{{"--screen", "picture", "--pictures", "blocks", "--fade", "--wait-ms", "100"},
                    DA1_PLAIN,
                    "",
                    nullptr,
                    false};
        run.args.insert(run.args.end(), c.extra.begin(), c.extra.end());
        run.colorterm = c.colorterm;
        Result result = RunDemo(run);
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.log.find("faded"), std::string::npos) << result.log;
        size_t cube = Colours(result.output, 5).size();
        size_t rgb = Colours(result.output, 2).size();
        if (c.cube) {
            EXPECT_GT(cube, 16u);
        } else {
            EXPECT_EQ(cube, 0u);
        }
        EXPECT_EQ(rgb > 0, c.trueColour) << rgb;
    }
}

// A terminal that answers after the deadline (kitty's cold start): the
// picture starts in half blocks and goes on in kitty graphics once the
// answer is in; TAVARIX_LOG says what was chosen, then, and when.
TEST(PicturesProcess, ALateAnswerSwitchesToWhatItAnnounces) {
    DemoRun run{{"--screen", "picture", "--fade", "--wait-ms", "300"},
                KITTY_OK + DA1_PLAIN,
                "",
                nullptr,
                false};
    run.answerDelayMs = 300;
    Result result = RunDemo(run);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.log.find("pictures blocks\n"), std::string::npos) << result.log;
    size_t blocks = result.output.find("\xe2\x96\x80");
    size_t image = result.output.find(KITTY_IMAGE);
    ASSERT_NE(blocks, std::string::npos);
    ASSERT_NE(image, std::string::npos);
    EXPECT_LT(blocks, image);
    // Deleted before the text screen, and once more on the way out.
    EXPECT_EQ(Count(result.output, KITTY_DELETE), 2u);
    EXPECT_NE(result.choice.find("at start-up\npictures: blocks (asked for auto)\n"),
              std::string::npos)
        << result.choice;
    size_t late = result.choice.find("after a late answer\npictures: kitty (asked for auto)\n");
    ASSERT_NE(late, std::string::npos) << result.choice;
    size_t graphics = result.choice.find("graphics ", late);
    ASSERT_NE(graphics, std::string::npos);
    int ms = std::atoi(result.choice.c_str() + graphics + 9);
    EXPECT_GE(ms, 300);
    EXPECT_LT(ms, 2000);
    EXPECT_NE(result.choice.find("colours: "), std::string::npos);
    EXPECT_NE(result.choice.find("cell: 10x20 pixels (the size ioctl)"), std::string::npos)
        << result.choice;
}

TEST(PicturesProcess, KeysTypedWhileAskingAreKeptAndAnswersAreNotKeys) {
    // "x" typed before the answers, Alt+A and Esc among them; the program
    // ends after three keys, so a fourth from an answer would be missed.
    DemoRun run{{"--screen", "picture", "--keys", "3", "--wait-ms", "3000"},
                KITTY_OK + "\x1b" + "a" + DA1_SIXEL + "\x1b",
                "x",
                nullptr,
                false};
    Result result = RunDemo(run);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.log.find("pictures kitty"), std::string::npos) << result.log;
    // An answer byte taken for a key would displace one of the expected three, as the run stops at
    // the third.
    EXPECT_EQ(Count(result.log, "key "), 3u) << result.log;
    EXPECT_NE(result.log.find("key 120\nkey 0,30\nkey 27\n"), std::string::npos) << result.log;
}

TEST(PicturesProcess, AFadeReplacesOneImageThatIsDeletedBeforeTheText) {
    Result result = RunDemo({{"--screen", "picture", "--fade", "--wait-ms", "500"},
                             KITTY_OK + DA1_PLAIN,
                             "",
                             nullptr,
                             false});
    EXPECT_EQ(result.status, 0);
    // Without this line in the log there was no fade, and the counts below would prove nothing.
    ASSERT_NE(result.log.find("faded"), std::string::npos) << result.log;
    // Every frame of the fade is the same image, placed in the same place.
    EXPECT_GE(Count(result.output, KITTY_IMAGE), 2u);
    // The shorter prefix matches an image with any id, so equal counts mean that no frame was sent
    // under another one.
    EXPECT_EQ(Count(result.output, "\x1b_Ga=T"), Count(result.output, KITTY_IMAGE));
    size_t lastImage = result.output.rfind(KITTY_IMAGE);
    // Searching from the last image on keeps an earlier delete from satisfying the check.
    size_t deleted = result.output.find(KITTY_DELETE, lastImage);
    size_t text = result.output.find("Host demo", lastImage);
    ASSERT_NE(deleted, std::string::npos);
    EXPECT_LT(deleted, text);
}

// The long wait in the SIGTERM case keeps the program from ending by itself before the signal; its
// expected status is 128 + 15 = 143.
TEST(PicturesProcess, TheImageIsDeletedOnTheWayOutAfterSigtermToo) {
    struct Case {
        const char* name;
        DemoRun run;
        int status;
    } cases[] = {
        {"ends by itself",
         {{"--screen", "picture", "--wait-ms", "300"}, KITTY_OK + DA1_PLAIN, "", nullptr, false},
         0},
        {"SIGTERM",
         {{"--screen", "picture", "--wait-ms", "20000"}, KITTY_OK + DA1_PLAIN, "", nullptr, true},
         128 + SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result result = RunDemo(c.run);
        EXPECT_EQ(result.status, c.status);
        size_t lastImage = result.output.rfind(KITTY_IMAGE);
        // Has to hold before lastImage is used as a starting point for the searches below.
        ASSERT_NE(lastImage, std::string::npos);
        size_t deleted = result.output.find(KITTY_DELETE, lastImage);
        ASSERT_NE(deleted, std::string::npos);
        // Deleted while still on the full screen, where the image is.
        EXPECT_LT(deleted, result.output.find(ALT_SCREEN_OFF, lastImage));
    }
}

// The terminal still answers as kitty and the log says so: the width stops the drawing, not the
// choice of protocol.
TEST(PicturesProcess, ATerminalTooNarrowGetsItsMessageAndNoImage) {
    Result result = RunDemo(
        {{"--screen", "picture", "--wait-ms", "300"}, KITTY_OK + DA1_PLAIN, "", nullptr, false},
        70);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.log.find("pictures kitty"), std::string::npos) << result.log;
    EXPECT_EQ(result.output.find("\x1b_Ga=T"), std::string::npos);
    EXPECT_NE(result.output.find("Please"), std::string::npos);
}

TEST(PicturesProcess, InsideTmuxOrScreenAnAskedKittyIsWrappedForIt) {
    // For tmux each ESC inside the wrapper is doubled, the one in the image command's own
    // terminator included; the last ESC and backslash close the wrapper.
    const std::string tmuxDelete = "\x1bPtmux;\x1b\x1b_Ga=d,d=I,i=1957,q=2\x1b\x1b\\\x1b\\";
    // screen ends its wrapper at the first ESC backslash, so the inner terminator is split: its
    // ESC closes the first wrapper's content, and its backslash travels alone in a second wrapper.
    const std::string screenDelete = "\x1bP\x1b_Ga=d,d=I,i=1957,q=2\x1b\x1b\\\x1bP\\\x1b\\";
    struct Case {
        const char* name;
        DemoRun run;
        std::string query;    // the graphics query as wrapped
        std::string picture;  // how the picture starts: the cursor saved, moved
        std::string deleted;
        int status;
    } cases[] = {
        {"tmux",
         {{"--screen", "picture", "--pictures", "kitty", "--wait-ms", "300"},
          DA1_PLAIN,
          "",
          "/tmp/tmux-1/default,1,0",
          false},
         "\x1bPtmux;\x1b\x1b_Gi=31,",
         "\x1bPtmux;\x1b\x1b"
         "7\x1b\x1b[1;",
         tmuxDelete,
         0},
        {"tmux, SIGTERM",
         {{"--screen", "picture", "--pictures", "kitty", "--wait-ms", "20000"},
          DA1_PLAIN,
          "",
          "/tmp/tmux-1/default,1,0",
          true},
         "\x1bPtmux;\x1b\x1b_Gi=31,",
         "\x1bPtmux;\x1b\x1b"
         "7\x1b\x1b[1;",
         tmuxDelete,
         128 + SIGTERM},
        {"screen",
         {{"--screen", "picture", "--pictures", "kitty", "--wait-ms", "300"},
          DA1_PLAIN,
          "",
          nullptr,
          false,
          "4242.pts-3.host"},
         "\x1bP\x1b_Gi=31,",
         "\x1bP\x1b"
         "7\x1b[1;",
         screenDelete,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result result = RunDemo(c.run);
        EXPECT_EQ(result.status, c.status);
        // kitty is chosen here although the terminal gives no graphics reply, just DA1_PLAIN:
        // --pictures kitty decides.
        EXPECT_NE(result.log.find("pictures kitty\n"), std::string::npos) << result.log;
        EXPECT_NE(result.output.find(c.query), std::string::npos);
        size_t picture = result.output.find(c.picture);
        ASSERT_NE(picture, std::string::npos);
        // The wrapped cursor save and move have to come before an image, so the search starts
        // where they were found.
        ASSERT_NE(result.output.find(KITTY_IMAGE, picture), std::string::npos);
        // Written bare, one chunk's ST and the next chunk would meet.
        EXPECT_EQ(result.output.find("\x1b\\\x1b_G"), std::string::npos);
        // Equal counts mean that each delete went out in the expected wrapper and none was written
        // bare.
        EXPECT_EQ(Count(result.output, "_Ga=d"), Count(result.output, c.deleted));
        // The undo stack's delete, wrapped too, after the last image and
        // while still on the full screen.
        size_t lastImage = result.output.rfind(KITTY_IMAGE);
        size_t deleted = result.output.find(c.deleted, lastImage);
        ASSERT_NE(deleted, std::string::npos);
        EXPECT_LT(deleted, result.output.find(ALT_SCREEN_OFF, lastImage));
    }
}

}  // namespace
