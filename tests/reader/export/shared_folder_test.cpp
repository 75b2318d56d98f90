// Outputs named in a folder others share: links another user planted are
// not written through, for `quilview --to` and the game's WAV capture
// alike; the user's own links in the user's own folder are.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/support/test_support.h"
#include "tests/support/tmux_terminal.h"

namespace fs = std::filesystem;

namespace {

// Two ordinary users with no names of their own: numbers suffice.
const uid_t ATTACKER = 64101;
const uid_t VICTIM = 64102;

struct Outcome {
    int status;
    std::string err;
};

// Whether this machine can run a command as another user.
std::string WhyNoSecondUser() {
    if (geteuid() != 0) return "not root, so no second user can be had";
    if (!HaveCommand("setpriv")) return "setpriv is not installed";
    return "";
}

class SharedFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why = WhyNoSecondUser();
        if (!why.empty()) GTEST_SKIP() << why;
        ASSERT_FALSE(base.empty());
        ASSERT_EQ(chmod(base.c_str(), 0755), 0);
        fs::create_directory(shared);
        ASSERT_EQ(chmod(shared.c_str(), 01777), 0);  // as /tmp
        fs::create_directory(home);
        ASSERT_EQ(chown(home.c_str(), VICTIM, VICTIM), 0);
        Own(home / ".profile", "the victim's profile\n", VICTIM);
        Own(home / "doc.qvd",
            "<HYPERTEXT>\n<HEADER>\n<VERSION:1>\n<DEFAULT_COLOR:07>\n<LINK_COLOR:05>\n"
            "<SELLINK_COLOR:0D>\n<HILIGHT_COLOR:0E>\n<DEFAULT_WRAP:ON>\n<LINK_BORDERS:[]>\n"
            "<HOMELABEL:HOME>\n<INDEXLABEL:>\n<BODY>\n<LABEL:HOME>\nthe conversion\n",
            VICTIM);
    }
    void Own(const fs::path& path, const std::string& text, uid_t user) {
        std::ofstream(path, std::ios::binary) << text;
        ASSERT_EQ(chown(path.c_str(), user, user), 0);
    }
    void Link(const std::string& target, const fs::path& at, uid_t user) {
        fs::create_symlink(target, at);
        ASSERT_EQ(lchown(at.c_str(), user, user), 0);
    }
    // A command run by the victim in the victim's home, its environment
    // changed by `environment` (env's arguments) before setpriv: setpriv
    // starts the command while it may still pass folders only root may,
    // as a build tree in a private temporary folder is.
    Outcome AsVictim(const std::string& command, const std::string& environment = "") {
        std::string line = "cd '" + home.string() + "' && env " + environment + " TMPDIR='" +
                           home.string() + "' setpriv --reuid=" + std::to_string(VICTIM) +
                           " --regid=" + std::to_string(VICTIM) + " --clear-groups " + command +
                           " </dev/null >/dev/null 2>'" + (base / "err.txt").string() + "'";
        int raw = std::system(line.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadWholeFile(base / "err.txt")};
    }
    // The names in a folder in order, links and dot files included.
    static std::string Listing(const fs::path& folder) {
        std::set<std::string> sorted;
        for (const auto& entry : fs::directory_iterator(folder))
            sorted.insert(entry.path().filename().string());
        std::string names;
        for (const std::string& name : sorted)
            names += name + " ";
        return names;
    }
    TempFolder folder{"quilview-shared"};
    const fs::path& base = folder.path;
    fs::path shared = base / "shared";
    fs::path home = base / "victim";
};

// A link another user planted in the sticky folder is refused whether its
// file exists (the victim's .profile) or not (a .bash_login it would make),
// and so is a dangling link of the folder's owner; nothing is written, and
// no temporary file is left.
TEST_F(SharedFolder, PlantedLinksAreRefused) {
    Link("../victim/.profile", shared / "report.txt", ATTACKER);
    Link("../victim/.bash_login", shared / "notes.txt", ATTACKER);
    Link("../victim/.bash_login", shared / "owner.txt", 0);
    Link("../victim/.bash_login", shared / "capture.wav", ATTACKER);
    struct Case {
        std::string command;
        std::string message;
    } cases[] = {
        {"'" QUILVIEW_PATH "' --to txt -o ../shared/report.txt doc.qvd",
         "quilview: Error writing file '../shared/report.txt'! (Permission denied)\n"},
        {"'" QUILVIEW_PATH "' --to html -o ../shared/notes.txt doc.qvd",
         "quilview: not writing through the dangling link '../shared/notes.txt'\n"},
        {"'" QUILVIEW_PATH "' --to txt -o ../shared/owner.txt doc.qvd",
         "quilview: not writing through the dangling link '../shared/owner.txt'\n"},
        {"'" TAVARIX_PATH "' --display terminal --audio wav:../shared/capture.wav",
         "tavarix: not writing through the dangling link '../shared/capture.wav'\n"},
    };
    std::string before = Listing(shared);
    for (const Case& c : cases) {
        Outcome r = AsVictim(c.command);
        EXPECT_EQ(r.status, 1) << c.command;
        EXPECT_EQ(r.err, c.message) << c.command;
    }
    EXPECT_EQ(ReadWholeFile(home / ".profile"), "the victim's profile\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(home / ".bash_login")));
    EXPECT_EQ(Listing(shared), before);
    EXPECT_EQ(Listing(home), ".profile doc.qvd ") << "a file made or left behind";
}

// The conversion menu of a document left in the shared folder writes its
// output beside it under a name anyone can guess: a link planted there,
// working or dangling, gets the menu's error box and writes nothing.
TEST_F(SharedFolder, TheMenuRefusesPlantedLinks) {
    if (!HaveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
    const std::string qvd = ReadWholeFile(home / "doc.qvd");
    Own(shared / "doc.qvd", qvd, ATTACKER);
    Own(shared / "note.qvd", qvd, ATTACKER);
    Link("../victim/.profile", shared / "doc.HTM", ATTACKER);
    Link("../victim/.bash_login", shared / "note.HTM", ATTACKER);
    for (const char* document : {"doc.qvd", "note.qvd"}) {
        SCOPED_TRACE(document);
        TmuxTerminal terminal(
            80, 25,
            "cd '" + home.string() + "' && setpriv --reuid=" + std::to_string(VICTIM) +
                " --regid=" + std::to_string(VICTIM) +
                " --clear-groups '" QUILVIEW_PATH "' --display terminal ../shared/" + document);
        ASSERT_TRUE(terminal.WaitForText("the conversion")) << terminal.Text();
        terminal.Keys("c");
        ASSERT_TRUE(terminal.WaitForText("File conversion menu")) << terminal.Text();
        terminal.Keys("2");
        ASSERT_TRUE(terminal.WaitForText("(y/N)")) << terminal.Text();
        terminal.Keys("y");
        EXPECT_TRUE(terminal.WaitForText("Error writing file")) << terminal.Text();
    }
    EXPECT_EQ(ReadWholeFile(home / ".profile"), "the victim's profile\n");
    EXPECT_EQ(Listing(home), ".profile doc.qvd ") << "a file made or left behind";
}

// The folder's owner's working link in the sticky folder is followed (as
// the kernel's rule has it), and so are the user's own links in the user's
// own folder, a dangling one included: the files they lead to get the
// bytes and the links stay links.
TEST_F(SharedFolder, TrustedLinksAreWrittenThrough) {
    Own(home / "kept.txt", "old\n", VICTIM);
    Own(home / "given.txt", "old\n", VICTIM);
    Link("../victim/given.txt", shared / "given.txt", 0);
    Link("kept.txt", home / "out.txt", VICTIM);
    Link("made.txt", home / "new.txt", VICTIM);
    Link("made.wav", home / "capture.wav", VICTIM);
    for (const char* output : {"out.txt", "new.txt", "../shared/given.txt"}) {
        Outcome r = AsVictim("'" QUILVIEW_PATH "' --to txt -o " + std::string(output) + " doc.qvd");
        EXPECT_EQ(r.status, 0) << output << ": " << r.err;
    }
    for (const char* file : {"kept.txt", "made.txt", "given.txt"})
        EXPECT_EQ(ReadWholeFile(home / file), "the conversion\n") << file;
    for (const fs::path& link : {home / "out.txt", home / "new.txt", shared / "given.txt"})
        EXPECT_TRUE(fs::is_symlink(link)) << link;
    // The game refuses a display it cannot have only after the capture
    // opened: the dangling link's file is made.
    Outcome game = AsVictim("'" TAVARIX_PATH "' --display window --audio wav:capture.wav",
                            "-u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(game.status, 1) << game.err;
    EXPECT_EQ(game.err.find("dangling"), std::string::npos) << game.err;
    EXPECT_TRUE(fs::is_regular_file(home / "made.wav"));
    EXPECT_TRUE(fs::is_symlink(home / "capture.wav"));
}

}  // namespace
