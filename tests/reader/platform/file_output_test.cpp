// Whole-or-nothing file output: what it refuses to replace, and a large
// output whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "reader/platform/file_output.h"
#include "tests/support/test_support.h"

using namespace quilview;

namespace fs = std::filesystem;

namespace {

const uid_t NOBODY = 65534;

// Runs the write in a child, as an ordinary user when the tests run as
// root, so that file permissions count. The child's exit status: 0 written,
// 1 refused, 2 could not drop privileges.
int WriteAsOrdinaryUser(const std::function<bool()>& write) {
    pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) _exit(2);
        _exit(write() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FileOutput, AWriteProtectedFileIsNotReplaced) {
    TempFolder folder("quilview-output");
    const fs::path& dir = folder.path;
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);  // the folder itself is writable
    fs::path target = dir / "doc.TXT";
    std::ofstream(target) << "precious\n";
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);

    int status = WriteAsOrdinaryUser([&] {
        FileOutput out;
        if (!OpenFileOutput(target.string(), &out)) return false;
        return CommitFileOutput(&out, "replaced\n");
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadWholeFile(target), "precious\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "a temporary file was left behind";
}

// A name that is a symbolic link is written through: the file it points
// at gets the bytes and the link stays a link.
TEST(FileOutput, ASymbolicLinkIsWrittenThrough) {
    TempFolder folder("quilview-output");
    const fs::path& dir = folder.path;
    ASSERT_FALSE(dir.empty());
    fs::create_directory(dir / "shared");
    std::ofstream(dir / "shared" / "real.TXT") << "old\n";
    fs::create_symlink("shared/real.TXT", dir / "doc.TXT");

    FileOutput out;
    ASSERT_TRUE(OpenFileOutput((dir / "doc.TXT").string(), &out));
    ASSERT_TRUE(CommitFileOutput(&out, "new\n"));
    EXPECT_TRUE(fs::is_symlink(dir / "doc.TXT"));
    EXPECT_EQ(ReadWholeFile(dir / "shared" / "real.TXT"), "new\n");
}

// The user's own dangling link in the user's own folder is written through
// as a working one is: its target path gets the file (relative to the
// link's folder, through a chain of links) and every link stays. A loop of
// links is refused, and nothing is made. (Links of others: the two-user
// test of tests/reader/export.)
TEST(FileOutput, TheUsersOwnDanglingLinkGetsItsTargetMade) {
    TempFolder folder("quilview-output");
    const fs::path& dir = folder.path;
    ASSERT_FALSE(dir.empty());
    fs::create_directory(dir / "shared");
    fs::create_symlink("shared/next.TXT", dir / "doc.TXT");
    fs::create_symlink("new.TXT", dir / "shared" / "next.TXT");

    FileOutput out;
    ASSERT_TRUE(OpenFileOutput((dir / "doc.TXT").string(), &out));
    ASSERT_TRUE(CommitFileOutput(&out, "made\n"));
    EXPECT_TRUE(fs::is_symlink(dir / "doc.TXT"));
    EXPECT_TRUE(fs::is_symlink(dir / "shared" / "next.TXT"));
    EXPECT_EQ(ReadWholeFile(dir / "shared" / "new.TXT"), "made\n");

    fs::create_symlink("b.TXT", dir / "a.TXT");
    fs::create_symlink("a.TXT", dir / "b.TXT");
    EXPECT_FALSE(OpenFileOutput((dir / "a.TXT").string(), &out));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4);
}

// The file replaced is the one the open allowed: a name given another
// file meanwhile is not replaced, and the other file is kept.
TEST(FileOutput, ANameChangedBeforeTheCommitIsNotReplaced) {
    TempFolder folder("quilview-output");
    const fs::path& dir = folder.path;
    ASSERT_FALSE(dir.empty());
    std::ofstream(dir / "doc.TXT") << "opened\n";
    std::ofstream(dir / "other") << "put there since\n";
    FileOutput out;
    ASSERT_TRUE(OpenFileOutput((dir / "doc.TXT").string(), &out));
    fs::rename(dir / "other", dir / "doc.TXT");
    EXPECT_FALSE(CommitFileOutput(&out, "new\n"));
    EXPECT_EQ(FileOutputProblem(out), "the name changed while it was written");
    EXPECT_EQ(ReadWholeFile(dir / "doc.TXT"), "put there since\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// What a killed conversion left (this program's name, a minute old, no
// writer's lock) goes at the next conversion to the folder; a fresh one, a
// locked one and a name that is not this program's stay.
TEST(FileOutput, AKilledConversionsTemporaryIsRemovedLater) {
    TempFolder folder("quilview-output");
    const fs::path& dir = folder.path;
    ASSERT_FALSE(dir.empty());
    const char* names[] = {".a.TXT.quilview-Stale1", ".b.TXT.quilview-Fresh1",
                           ".c.TXT.quilview-Held01", ".d.TXT.other-Stale1", ".quilview-Stale1"};
    for (const char* name : names)
        std::ofstream(dir / name) << "left\n";
    for (const char* name : {names[0], names[2], names[3], names[4]})
        fs::last_write_time(dir / name, fs::file_time_type::clock::now() - std::chrono::minutes(2));
    int held = open((dir / names[2]).c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    FileOutput out;
    ASSERT_TRUE(OpenFileOutput((dir / "doc.TXT").string(), &out));
    ASSERT_TRUE(CommitFileOutput(&out, "new\n"));
    close(held);
    EXPECT_FALSE(fs::exists(dir / names[0]));
    for (const char* name : {names[1], names[2], names[3], names[4]})
        EXPECT_TRUE(fs::exists(dir / name)) << name;
}

// The pending temporary is what the exit and signal paths remove: once an
// output is committed or abandoned there is none left to remove.
TEST(FileOutput, ThePendingTemporaryIsRemovedOnTheWayOut) {
    TempFolder folder("quilview-output");
    const fs::path& dir = folder.path;
    ASSERT_FALSE(dir.empty());
    FileOutput out;
    ASSERT_TRUE(OpenFileOutput((dir / "doc.TXT").string(), &out));
    ASSERT_TRUE(fs::exists(out.temporary));
    RemovePendingTemporary();
    EXPECT_FALSE(fs::exists(out.temporary));
    AbandonFileOutput(&out);

    ASSERT_TRUE(OpenFileOutput((dir / "doc.TXT").string(), &out));
    ASSERT_TRUE(CommitFileOutput(&out, "kept\n"));
    RemovePendingTemporary();
    EXPECT_EQ(ReadWholeFile(dir / "doc.TXT"), "kept\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// An output of many blocks, gathered and handed over in turn, replaces the
// old file byte for byte; most of it was sent to the disk before the flush.
TEST(FileOutput, ALargeOutputArrivesWholeWhileItIsSentAhead) {
    TempFolder folder("quilview-output");
    const fs::path& dir = folder.path;
    ASSERT_FALSE(dir.empty());
    fs::path target = dir / "doc.HTM";
    std::ofstream(target) << "old\n";
    std::string expected;
    FileOutput out;
    ASSERT_TRUE(OpenFileOutput(target.string(), &out));
    for (int i = 0; expected.size() < (size_t(20) << 20); i++) {
        std::string piece(size_t(1000 + i % 7777), char('a' + i % 26));
        piece += std::to_string(i);
        expected += piece;
        if (i % 3 == 0) {
            PutFileOutput(&out, piece.data(), piece.size());
        } else {
            out.buffer += piece;
            DrainFileOutput(&out);
        }
    }
    EXPECT_GT(out.sent, size_t(0));
    ASSERT_TRUE(CommitFileOutput(&out));
    EXPECT_TRUE(ReadWholeFile(target) == expected) << "the output differs";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
