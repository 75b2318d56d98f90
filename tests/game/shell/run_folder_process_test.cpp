// The real tavarix in pseudo-terminals with its run folder taken from under
// it between two pictures, as a tmp cleaner would: the archives are
// unpacked again into a new folder and the game goes on, or, when that
// cannot be done, ends with the error of old. The folder is made under
// XDG_RUNTIME_DIR only when that is the user's private folder. Whichever way
// the game ends, no folder is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/shell/pty_games.h"
#include "tests/game/shell/shell_support.h"
#include "tests/support/pty_session.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

const char* const TAVARIX = TAVX_BUILD_DIR "/game/shell/tavarix";

// What XDG_RUNTIME_DIR is: the test's private folder, nothing, or a folder
// that must not be used (a relative path to it, another user's, open to the
// group).
enum Runtime { RUNTIME_PRIVATE, RUNTIME_UNSET, RUNTIME_RELATIVE, RUNTIME_OTHERS, RUNTIME_OPEN };
const char* const RUNTIME_NAMES[] = {"private", "unset", "relative", "another user's",
                                     "group-writable"};

// After the folder is taken on the first picture and the second is up: on
// to the menu (with its palette file taken too) and quit; the terminal
// closed; a crash signal. Or the terminal closed on the first picture; or
// the archive taken with the folder, so nothing can be unpacked again.
enum Ending { END_QUIT, END_HANGUP, END_CRASH, END_AT_START, END_NO_ARCHIVE };

struct Case {
    Runtime runtime;
    Ending ending;
};

// Esc and a space (never taken for Alt), k for yes, Enter after the farewell.
const std::string QUIT_AND_CONFIRM = "\x1b k\r";

struct Game {
    TempFolder folder{"tavx-runfolder"};
    PtySession terminal;
    Case setup{};
    int step = 0;
    std::vector<std::string> seen;  // the run folders, in order
    bool left = false;              // to end as its case says
    int status = -1;                // the game's wait status once it ended
    size_t mark = 0;                // of the raw output, when the keys for the next step went

    fs::path Here() const { return folder.path; }
    fs::path Tmp() const { return folder.path / "tmp"; }
    fs::path RuntimeFolder() const { return folder.path / "xdg"; }
    fs::path Data() const { return folder.path / "data"; }
    fs::path Base() const { return setup.runtime == RUNTIME_PRIVATE ? RuntimeFolder() : Tmp(); }
    pid_t GamePid() const { return pid_t(NumberInFile((Here() / "pid").string())); }

    bool Start(const Case& c) {
        setup = c;
        fs::create_directories(Tmp());
        fs::create_directories(Data());
        fs::create_directory(RuntimeFolder());
        fs::permissions(RuntimeFolder(), fs::perms::owner_all, fs::perm_options::replace);
        if (c.runtime == RUNTIME_OTHERS && chown(RuntimeFolder().c_str(), 65534, 65534) != 0)
            return false;
        if (c.runtime == RUNTIME_OPEN) chmod(RuntimeFolder().c_str(), 0770);
        MakeZip((Data() / "PICDATA.BIN").string(), PictureEntries());
        MakeZip((Data() / "WAVDATA.BIN").string(), SoundEntries());
        std::string runtime = c.runtime == RUNTIME_RELATIVE ? "xdg" : RuntimeFolder().string();
        std::vector<std::string> env = {"TMPDIR=" + Tmp().string(),
                                        "XDG_RUNTIME_DIR=" + runtime,
                                        "TAVARIX_DATA=" + Data().string(),
                                        "TERM=xterm-256color",
                                        "COLORTERM=truecolor",
                                        "GAME=" + std::string(TAVARIX),
                                        "HERE=" + Here().string(),
                                        "DISPLAY=",
                                        "WAYLAND_DISPLAY="};
        std::string unset = c.runtime == RUNTIME_UNSET ? "unset XDG_RUNTIME_DIR; " : "";
        return terminal.Start({"sh", "-c",
                               unset + "cd \"$HERE\" && echo $$ > pid && exec \"$GAME\" "
                                       "--display terminal --audio none"},
                              env);
    }

    static std::vector<std::string> RunFolders(const fs::path& base) {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& e : fs::directory_iterator(base, error))
            if (e.path().filename().string().rfind("tavarix-", 0) == 0)
                names.push_back(e.path().filename().string());
        return names;
    }

    // The one run folder now, which must be a new one, in the base it
    // belongs in and nowhere else.
    bool NoteRunFolder() {
        std::vector<std::string> here = RunFolders(Base());
        const fs::path other = Base() == Tmp() ? RuntimeFolder() : Tmp();
        EXPECT_EQ(RunFolders(other), std::vector<std::string>{}) << other;
        EXPECT_EQ(here.size(), 1u) << Base();
        if (here.size() != 1) return false;
        for (const std::string& before : seen)
            EXPECT_NE(here[0], before) << "the run folder was not made anew";
        seen.push_back(here[0]);
        return true;
    }

    void Keys(const std::string& keys) {
        mark = terminal.raw.size();
        terminal.Type(keys);
    }

    // Types the keys once the screen of this step is up; true when the
    // game has been left to end.
    bool Advance() {
        switch (step) {
            case 0:
                if (terminal.raw.find(PictureBackground("ZIZIO")) == std::string::npos)
                    return false;
                if (!NoteRunFolder()) return true;
                if (setup.ending == END_AT_START) {
                    terminal.HangUp();
                    return true;
                }
                fs::remove_all(Base() / seen.back());
                if (setup.ending == END_NO_ARCHIVE) fs::remove(Data() / "PICDATA.BIN");
                Keys("\r");
                step = 1;
                return setup.ending == END_NO_ARCHIVE;
            case 1:
                if (terminal.Text().find("PCX-rutiinit by") == std::string::npos) return false;
                if (!NoteRunFolder()) return true;
                if (setup.ending == END_HANGUP) {
                    terminal.HangUp();
                    return true;
                }
                if (setup.ending == END_CRASH) {
                    kill(GamePid(), SIGQUIT);
                    return true;
                }
                // One file gone, the folder left: TAVX shows, then the menu.
                fs::remove(Base() / seen.back() / "MENU.PAL");
                Keys("\r\r");
                step = 2;
                return false;
            default:
                if (terminal.raw.find(PictureBackground("MENU"), mark) == std::string::npos)
                    return false;
                NoteRunFolder();
                Keys(QUIT_AND_CONFIRM);
                return true;
        }
    }

    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const fs::path& base : {Tmp(), RuntimeFolder()})
            for (const auto& e : fs::recursive_directory_iterator(base))
                names.push_back(e.path().lexically_relative(Here()).string());
        return names;
    }
};

TEST(RunFolderProcess, ATakenRunFolderIsMadeAgainAndNoneIsLeft) {
    std::vector<Case> cases = {
        {RUNTIME_PRIVATE, END_QUIT},      {RUNTIME_UNSET, END_QUIT},
        {RUNTIME_UNSET, END_HANGUP},      {RUNTIME_PRIVATE, END_CRASH},
        {RUNTIME_RELATIVE, END_AT_START}, {RUNTIME_OPEN, END_AT_START},
        {RUNTIME_UNSET, END_NO_ARCHIVE},
    };
    // Only root can give a folder to another user.
    if (geteuid() == 0) cases.push_back({RUNTIME_OTHERS, END_AT_START});
    std::vector<std::unique_ptr<Game>> games;
    for (const Case& c : cases) {
        games.push_back(std::make_unique<Game>());
        ASSERT_TRUE(games.back()->Start(c)) << RUNTIME_NAMES[c.runtime];
    }
    bool reached = RunAll(games, 30, [](Game& g) {
        if (!g.left) g.left = g.Advance();
        return g.left;
    });
    // Ended once all it wrote has been read, the error message included.
    ASSERT_TRUE(RunAll(games, 20, [](Game& g) {
        return (g.terminal.master < 0 || g.terminal.gone) && g.terminal.Ended(&g.status);
    }));
    for (auto& g : games) {
        SCOPED_TRACE(std::string(RUNTIME_NAMES[g->setup.runtime]) + ", ending " +
                     std::to_string(g->setup.ending) + ", step " + std::to_string(g->step));
        const int status = g->status;
        const std::string text = g->terminal.Text();
        switch (g->setup.ending) {
            case END_QUIT:
                EXPECT_EQ(g->seen.size(), 3u);
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
                break;
            case END_CRASH:
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT) << text;
                break;
            case END_NO_ARCHIVE:
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << text;
                EXPECT_NE(text.find("File not found: BRIL.pal"), std::string::npos) << text;
                break;
            default:
                break;
        }
        EXPECT_TRUE(ProcessGone(g->GamePid()));
        EXPECT_EQ(g->Leftovers(), std::vector<std::string>{});
    }
    EXPECT_TRUE(reached);
}

}  // namespace
