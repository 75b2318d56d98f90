// Whole-or-nothing file output: what it refuses to replace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "reader/platform/file_output.h"

namespace fs = std::filesystem;

namespace {

const uid_t NOBODY = 65534;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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
    char pattern[] = "/tmp/quilview-output-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path dir = pattern;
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
    EXPECT_EQ(ReadAll(target), "precious\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "a temporary file was left behind";
    fs::remove_all(dir);
}

// A name that is a symbolic link is written through: the file it points
// at gets the bytes and the link stays a link.
TEST(FileOutput, ASymbolicLinkIsWrittenThrough) {
    char pattern[] = "/tmp/quilview-output-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path dir = pattern;
    fs::create_directory(dir / "shared");
    std::ofstream(dir / "shared" / "real.TXT") << "old\n";
    fs::create_symlink("shared/real.TXT", dir / "doc.TXT");

    FileOutput out;
    ASSERT_TRUE(OpenFileOutput((dir / "doc.TXT").string(), &out));
    ASSERT_TRUE(CommitFileOutput(&out, "new\n"));
    EXPECT_TRUE(fs::is_symlink(dir / "doc.TXT"));
    EXPECT_EQ(ReadAll(dir / "shared" / "real.TXT"), "new\n");
    fs::remove_all(dir);
}

}  // namespace
