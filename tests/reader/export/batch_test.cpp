// The command-line conversion, run as the real program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/qvd_header.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

class Batch : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(dir.empty()); }
    Outcome Quilview(const std::string& args) {
        return Run("'" QUILVIEW_PATH "' " + args + " >out.bin 2>err.txt </dev/null");
    }
    // The conversion at the end of a pipeline: `cat INPUT | quilview ARGS`.
    Outcome Piped(const std::string& input, const std::string& args) {
        return Run("cat '" + input + "' | '" QUILVIEW_PATH "' " + args + " >out.bin 2>err.txt");
    }
    // A shell command in the folder that writes out.bin and err.txt.
    Outcome Run(const std::string& command) {
        std::string cmd = "cd '" + dir.string() + "' && " + command;
        int raw = std::system(cmd.c_str());
        Outcome r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadWholeFile(dir / "out.bin"),
                  ReadWholeFile(dir / "err.txt")};
        fs::remove(dir / "out.bin");
        fs::remove(dir / "err.txt");
        return r;
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    TempFolder folder{"quilview-batch"};
    const fs::path& dir = folder.path;
};

const std::string kDoc = QvdHeader({.highlightColor = "0E", .indexLabel = ""}) +
                         "<LABEL:HOME>\nHello {L:home}again{E}\n";

TEST_F(Batch, EachFormatToItsDefaultName) {
    Write("doc.qvd", kDoc);
    Outcome txt = Quilview("--to txt doc.qvd");
    EXPECT_EQ(txt.status, 0) << txt.err;
    EXPECT_EQ(txt.out + txt.err, "");
    EXPECT_EQ(ReadWholeFile(dir / "doc.TXT"), "Hello [again]\n");
    Outcome html = Quilview("--to html doc.qvd");
    EXPECT_EQ(html.status, 0) << html.err;
    EXPECT_NE(ReadWholeFile(dir / "doc.HTM").find("<A HREF=\"#HOME\">[again]</A>"),
              std::string::npos);
    Outcome qvd = Quilview("--to qvd");
    EXPECT_EQ(qvd.status, 0) << qvd.err;
    std::string manual = ReadWholeFile(dir / "QUILVIEW.QVD");
    EXPECT_EQ(manual.rfind("<HYPERTEXT>", 0), 0u) << manual.substr(0, 40);
}

TEST_F(Batch, StandardOutputAndWrappedText) {
    std::string longLine;
    for (int i = 0; i < 30; i++)
        longLine += "word ";
    Write("long.txt", longLine + "\n");
    Outcome plain = Quilview("--to txt -o - long.txt");
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, longLine + "\n");
    Outcome wrapped = Quilview("--to txt --wrapped -o - long.txt");
    EXPECT_EQ(wrapped.status, 0) << wrapped.err;
    EXPECT_GT(std::count(wrapped.out.begin(), wrapped.out.end(), '\n'), 1);
    EXPECT_FALSE(fs::exists(dir / "long.TXT"));
}

// The display options the viewer takes are accepted, and unused, in both forms.
TEST_F(Batch, DisplayOptionInEitherForm) {
    Write("plain.txt", "just text\n");
    for (const char* args : {"--to txt --display terminal -o - plain.txt",
                             "--to txt --display=terminal -o - plain.txt"}) {
        Outcome r = Quilview(args);
        EXPECT_EQ(r.status, 0) << args << ": " << r.err;
        EXPECT_EQ(r.out, "just text\n") << args;
    }
}

TEST_F(Batch, ErrorsGoToStandardErrorWithStatusOne) {
    std::string bad = kDoc;
    bad.replace(bad.find("<VERSION:1>"), 11, "<VERSION:2>");
    Write("bad.qvd", bad);
    // Status 1: the document could not be converted; 2: the command line
    // itself is wrong.
    struct Case {
        std::string args;
        std::string message;
        int status;
    } cases[] = {
        {"--to txt bad.qvd", "Version number is invalid on line #3..", 1},
        {"--to txt missing.qvd", "missing.qvd", 1},
        {"--to html -o - plain.txt", "plain text", 1},
        {"--to qvd bad.qvd", "built-in manual only", 2},
        {"--to pdf", "--to takes txt, html or qvd, not 'pdf'", 2},
        {"--to txt --bogus bad.qvd", "quilview: unknown option '--bogus'\nTry 'quilview --help'.\n",
         2},
        {"--to txt --display tv bad.qvd", "--display takes auto, window or terminal, not 'tv'", 2},
        {"--to txt -o", "-o needs a value", 2},
        {"--to txt bad.qvd plain.txt", "only one FILE", 2},
        {"--to html --wrapped bad.qvd", "--wrapped applies to --to txt only", 2},
    };
    Write("plain.txt", "just text\n");
    for (const Case& c : cases) {
        Outcome r = Quilview(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "bad.TXT"));
}

// A write that fails at the first block or after some blocks went out
// leaves the existing file as it was and no temporary file behind. The
// program ignores SIGXFSZ itself, so the limit makes a write fail (EFBIG)
// instead of ending it.
TEST_F(Batch, FailedWriteKeepsTheExistingFile) {
    std::string doc = kDoc;
    for (int i = 0; i < 40000; i++)
        doc += "a line of text that is long enough to fill blocks\n";
    Write("doc.qvd", doc);
    for (const char* kilobytes : {"0", "600"}) {
        Write("doc.TXT", "precious\n");
        // A file size limit makes the writes beyond it fail, for root too;
        // the messages go through a pipe, which the limit does not touch.
        std::string cmd = "cd '" + dir.string() + "' && bash -c \"set -o pipefail; (ulimit -f " +
                          kilobytes +
                          "; exec '" QUILVIEW_PATH "' --to txt doc.qvd) 2>&1 | cat >err.txt\"";
        int raw = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1) << "limit " << kilobytes;
        EXPECT_NE(
            ReadWholeFile(dir / "err.txt").find("Error writing file 'doc.TXT'! (File too large)"),
            std::string::npos)
            << "limit " << kilobytes;
        EXPECT_EQ(ReadWholeFile(dir / "doc.TXT"), "precious\n") << "limit " << kilobytes;
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().rfind(".doc.TXT", 0), std::string::npos)
                << "temporary file left behind: " << entry.path();
    }
}

// A conversion never replaces the document it is made from (tabs expanded,
// text after an end mark gone): not by default, not when -o names it,
// through a link or another spelling, nor when it is read as standard input.
TEST_F(Batch, TheDocumentItselfIsNeverReplaced) {
    const std::string notes =
        "a\tb\n\x1A"
        "after the end mark\n";
    Write("NOTES.TXT", notes);
    fs::create_symlink("NOTES.TXT", dir / "link.txt");
    const char* itself = "' is the document itself; it would be replaced by its own conversion\n";
    struct Case {
        std::string command;
        std::string message;
    } cases[] = {
        {"--to txt NOTES.TXT",
         "quilview: 'NOTES.TXT' would be replaced by its own conversion; name the output with "
         "-o\n"},
        {"--to txt -o NOTES.TXT NOTES.TXT", std::string("quilview: 'NOTES.TXT") + itself},
        {"--to txt -o link.txt NOTES.TXT", std::string("quilview: 'link.txt") + itself},
        {"--to txt -o ./NOTES.TXT link.txt", std::string("quilview: './NOTES.TXT") + itself},
        {"--to txt -o link.txt - <NOTES.TXT", std::string("quilview: 'link.txt") + itself},
    };
    for (const Case& c : cases) {
        Outcome r = Run("'" QUILVIEW_PATH "' " + c.command + " >out.bin 2>err.txt");
        EXPECT_EQ(r.status, 1) << c.command;
        EXPECT_EQ(r.err, c.message) << c.command;
        EXPECT_EQ(ReadWholeFile(dir / "NOTES.TXT"), notes) << c.command;
    }
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2)
        << "a temporary file was left behind";
}

// /dev/stdout is a link of the system's own to what may have no name (a
// pipe): the conversion goes there in place; to a file, it replaces it.
TEST_F(Batch, DevStdoutIsWrittenThrough) {
    Write("doc.qvd", kDoc);
    Outcome piped =
        Run("'" QUILVIEW_PATH "' --to txt -o /dev/stdout doc.qvd 2>err.txt | cat >out.bin");
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, "Hello [again]\n");
    Outcome file = Run("'" QUILVIEW_PATH "' --to txt -o /dev/stdout doc.qvd >out.bin 2>err.txt");
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(file.out, "Hello [again]\n");
}

// Each way a write fails says its cause after the message.
TEST_F(Batch, FailuresNameTheirCause) {
    Write("doc.qvd", kDoc);
    fs::create_directory(dir / "sealed");
    Write("sealed/doc.TXT", "precious\n");
    std::string mounted = "unshare -m sh -c \"mount -t tmpfs -o ro tmpfs sealed && '" QUILVIEW_PATH
                          "' --to txt -o sealed/new.txt doc.qvd\" 2>err.txt";
    // An ordinary user's file the user may write, in a folder the user may
    // not write to: the new file cannot be made beside it.
    std::string folderOnly =
        "chown -R 65534 . && chmod 0755 . && chmod 0555 sealed && "
        "setpriv --reuid=65534 --regid=65534 --clear-groups '" QUILVIEW_PATH
        "' --to txt -o sealed/doc.TXT doc.qvd 2>err.txt";
    bool root = geteuid() == 0;
    struct Case {
        std::string command;
        std::string message;
        bool needsRoot;
    } cases[] = {
        {"'" QUILVIEW_PATH "' --to txt -o /dev/full doc.qvd 2>err.txt",
         "quilview: Error writing file '/dev/full'! (No space left on device)\n", false},
        {"'" QUILVIEW_PATH "' --to txt -o missing/new.txt doc.qvd 2>err.txt",
         "quilview: Error writing file 'missing/new.txt'! (No such file or directory)\n", false},
        {mounted, "quilview: Error writing file 'sealed/new.txt'! (Read-only file system)\n", true},
        {folderOnly,
         "quilview: Error writing file 'sealed/doc.TXT'! (the folder does not allow a temporary "
         "file)\n",
         true},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && !root) {
            std::printf("skipped, needs root for a mount or a second user: %s\n",
                        c.command.c_str());
            continue;
        }
        Outcome r = Run(c.command);
        EXPECT_EQ(r.status, 1) << c.command;
        EXPECT_EQ(r.err, c.message) << c.command;
    }
    EXPECT_EQ(ReadWholeFile(dir / "sealed/doc.TXT"), "precious\n");
}

// The temporary files in a folder (".NAME.XXXXXX").
std::vector<std::string> Temporaries(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".doc.HTM.", 0) == 0)
            found.push_back(entry.path().filename().string());
    return found;
}

// A termination signal in the middle of a large conversion, at a different
// moment each time (as soon as the temporary appears, then later and later),
// ends the program and leaves no temporary; the output is either not there
// or whole.
TEST_F(Batch, SignalsDuringALargeConversionLeaveNoTemporary) {
    // HTML of many links: about 20 MB written after the temporary appears,
    // which takes some 20 ms even in a fast build, so that every signal,
    // 0 to 15 ms after the temporary appears, comes in the middle.
    std::string doc = kDoc;
    for (int i = 0; i < 400000; i++)
        doc += "{L:HOME}a link{E} and text " + std::to_string(i) + "\n";
    std::ofstream(dir / "doc.qvd", std::ios::binary) << doc;
    const int RUNS = 18;
    const int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
    struct Run {
        fs::path folder;
        pid_t pid;
        int sig;
        int delayMs;
        bool sent = false;
        int status = 0;
    };
    std::vector<Run> runs;
    for (int i = 0; i < RUNS; i++) {
        fs::path folder = dir / std::to_string(i);
        fs::create_directories(folder);
        fs::create_hard_link(dir / "doc.qvd", folder / "doc.qvd");
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(folder.c_str()) != 0) _exit(126);
            if (freopen("/dev/null", "w", stderr) == nullptr) _exit(126);
            execl(QUILVIEW_PATH, QUILVIEW_PATH, "--to", "html", "doc.qvd", nullptr);
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        runs.push_back({folder, pid, SIGNALS[i % 3], (i / 3) * 3});
    }
    auto start = std::chrono::steady_clock::now();
    std::vector<std::chrono::steady_clock::time_point> seen(RUNS);
    size_t left = runs.size();
    while (left > 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        for (size_t i = 0; i < runs.size(); i++) {
            Run& r = runs[i];
            if (r.pid == 0) continue;
            if (!r.sent) {
                if (seen[i] == std::chrono::steady_clock::time_point() &&
                    !Temporaries(r.folder).empty())
                    seen[i] = std::chrono::steady_clock::now();
                if (seen[i] != std::chrono::steady_clock::time_point() &&
                    std::chrono::steady_clock::now() - seen[i] >=
                        std::chrono::milliseconds(r.delayMs)) {
                    kill(r.pid, r.sig);
                    r.sent = true;
                }
            }
            if (waitpid(r.pid, &r.status, WNOHANG) == r.pid) {
                r.pid = 0;
                left--;
            }
        }
        usleep(1000);
    }
    std::string whole;
    int interrupted = 0;
    for (Run& r : runs) {
        if (r.pid != 0) {
            kill(r.pid, SIGKILL);
            waitpid(r.pid, &r.status, 0);
            ADD_FAILURE() << "still running: " << r.folder;
        }
        SCOPED_TRACE(r.folder.string() + " " + strsignal(r.sig) + " after " +
                     std::to_string(r.delayMs) + " ms");
        EXPECT_EQ(Temporaries(r.folder), std::vector<std::string>{});
        if (WIFSIGNALED(r.status)) {
            EXPECT_EQ(WTERMSIG(r.status), r.sig);
            interrupted++;
        } else {
            EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.status;
        }
        if (fs::exists(r.folder / "doc.HTM")) {
            std::string text = ReadWholeFile(r.folder / "doc.HTM");
            if (whole.empty()) whole = text;
            EXPECT_EQ(text, whole) << "a partial output";
        }
    }
    EXPECT_GT(interrupted, RUNS / 2) << "the conversions ended before the signals came";
}

// A crash or any other catchable signal while the temporary exists (sent
// the moment it appears, the process held still meanwhile) ends the
// conversion by that signal, removes the temporary and keeps the old
// output as it was.
TEST_F(Batch, CrashSignalsLeaveNoTemporaryAndKeepTheOldOutput) {
    std::string doc = kDoc;
    for (int i = 0; i < 400000; i++)
        doc += "{L:HOME}a link{E} and text " + std::to_string(i) + "\n";
    Write("doc.qvd", doc);
    const int SIGNALS[] = {SIGSEGV, SIGBUS,    SIGABRT, SIGXCPU, SIGILL, SIGFPE,    SIGTRAP,
                           SIGSYS,  SIGVTALRM, SIGPROF, SIGIO,   SIGPWR, SIGSTKFLT, SIGRTMIN};
    for (int sig : SIGNALS) {
        SCOPED_TRACE(strsignal(sig));
        Write("doc.HTM", "the old output\n");
        pid_t pid = fork();
        if (pid == 0) {
            rlimit noCore = {0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            if (chdir(dir.c_str()) != 0) _exit(126);
            if (freopen("/dev/null", "w", stderr) == nullptr) _exit(126);
            execl(QUILVIEW_PATH, QUILVIEW_PATH, "--to", "html", "doc.qvd", nullptr);
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int status = 0;
        bool ended = false;
        while (Temporaries(dir).empty() && !ended && std::chrono::steady_clock::now() < deadline)
            ended = waitpid(pid, &status, WNOHANG) == pid;
        ASSERT_FALSE(ended) << "ended before its temporary was seen: " << status;
        kill(pid, SIGSTOP);
        EXPECT_EQ(Temporaries(dir).size(), 1u) << "the conversion was over before it was held";
        kill(pid, sig);
        kill(pid, SIGCONT);
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
        EXPECT_EQ(ReadWholeFile(dir / "doc.HTM"), "the old output\n");
    }
}

// SIGKILL leaves the temporary, recognisably named; the next conversion to
// the folder removes it once it is a minute old.
TEST_F(Batch, AKilledConversionsTemporaryGoesWithTheNext) {
    std::string doc = kDoc;
    for (int i = 0; i < 400000; i++)
        doc += "{L:HOME}a link{E} and text " + std::to_string(i) + "\n";
    Write("doc.qvd", doc);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        execl(QUILVIEW_PATH, QUILVIEW_PATH, "--to", "html", "doc.qvd", nullptr);
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Temporaries(dir).empty() && std::chrono::steady_clock::now() < deadline) {
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::vector<std::string> left = Temporaries(dir);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind(".doc.HTM.quilview-", 0), 0u) << left[0];
    EXPECT_FALSE(fs::exists(dir / "doc.HTM"));
    fs::last_write_time(dir / left[0], fs::file_time_type::clock::now() - std::chrono::minutes(2));
    Outcome r = Quilview("--to html doc.qvd");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(dir / "doc.HTM"));
}

// From a pipe (named -, /dev/stdin) a document converts to exactly the
// bytes its file gives; without -o the conversion goes on down the pipe.
TEST_F(Batch, APipeConvertsAsItsFileDoes) {
    Write("doc.qvd", kDoc);
    Write("plain.txt", "tabs\there\nand a second line\n");
    fs::copy_file(fs::path(UTF8_FIXTURES) / "finnish.txt", dir / "finnish.txt");
    struct Case {
        const char* file;
        const char* args;
    } cases[] = {
        {"doc.qvd", "--to txt"},   {"doc.qvd", "--to html"},    {"doc.qvd", "--to txt --wrapped"},
        {"plain.txt", "--to txt"}, {"finnish.txt", "--to txt"}, {"finnish.txt", "--to txt --utf8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.args);
        Outcome fromFile = Quilview(std::string(c.args) + " -o - " + c.file);
        ASSERT_EQ(fromFile.status, 0) << fromFile.err;
        ASSERT_FALSE(fromFile.out.empty());
        for (const char* named : {"-o - -", "-o - /dev/stdin", "-"}) {
            SCOPED_TRACE(named);
            Outcome piped = Piped(c.file, std::string(c.args) + " " + named);
            EXPECT_EQ(piped.status, 0) << piped.err;
            EXPECT_EQ(piped.out, fromFile.out);
            EXPECT_EQ(piped.err, "");
        }
    }
    EXPECT_FALSE(fs::exists(dir / "-.TXT"));
    // An empty pipe has the message of an empty file.
    Write("empty", "");
    Outcome empty = Piped("empty", "--to txt -");
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "quilview: File '-' is too short..\n");
}

// A UTF-8 document: decoded on load (what CP437 lacks as '?'), written back
// as the same UTF-8 byte for byte, and as CP437 with --cp437; read as CP437
// when told.
TEST_F(Batch, Utf8TextRoundTrips) {
    std::string finnish = ReadWholeFile(fs::path(UTF8_FIXTURES) / "finnish.txt");
    ASSERT_NE(finnish.find("\xC3\xA4"), std::string::npos);
    Write("finnish.txt", finnish);
    Write("euro.txt", "2 \xE2\x82\xAC \xC3\xA4\n");
    Write("cp437.txt", "H\x84r\n");
    struct Case {
        const char* args;
        std::string out;
    } cases[] = {
        {"--to txt -o - finnish.txt", finnish},
        {"--to txt --utf8 -o - finnish.txt", finnish},
        {"--to txt --wrapped -o - finnish.txt", finnish},
        {"--to txt --cp437 -o - finnish.txt",
         "Hyv\x84\x84 p\x84iv\x84\x84!\n\x99ljy\x84, \x84yri\x84isi\x84 ja \x8Fland.\n"
         "Kahvi maksaa 2 markkaa.\n"},
        {"--to txt -o - euro.txt", "2 ? \xC3\xA4\n"},
        // Read as CP437, each byte of a UTF-8 sequence is a character: "Γé¼ ├ñ".
        {"--encoding cp437 --to txt --utf8 -o - euro.txt",
         "2 \xCE\x93\xC3\xA9\xC2\xBC \xE2\x94\x9C\xC3\xB1\n"},
        {"--to txt --utf8 -o - cp437.txt", "H\xC3\xA4r\n"},  // a CP437 file stays CP437
        {"--to txt -o - cp437.txt", "H\x84r\n"},
        {"--encoding utf-8 --to txt -o - cp437.txt", "H?r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome r = Quilview(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

// 100 MB down a pipe: read into memory once, converted as from the file.
TEST_F(Batch, AHundredMegabytePipe) {
    {
        std::ofstream big(dir / "big.txt", std::ios::binary);
        std::string line;
        for (int i = 0; i < 100; i++)
            line += char('a' + i % 26);
        line += "\tend\n";
        for (size_t written = 0; written < 100u * 1000 * 1000; written += line.size())
            big << line;
    }
    Outcome fromFile = Quilview("--to txt -o file.txt big.txt");
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    Outcome piped = Piped("big.txt", "--to txt -o piped.txt -");
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_GT(fs::file_size(dir / "piped.txt"), 100u * 1000 * 1000);
    int same = std::system(
        ("cmp -s '" + (dir / "file.txt").string() + "' '" + (dir / "piped.txt").string() + "'")
            .c_str());
    EXPECT_EQ(same, 0);
}

}  // namespace
