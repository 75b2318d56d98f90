// The real platform as a process: options, the run folder and its removal
// on every way out, BLASTER, the frozen clock, running a program.
// The window presenter runs on SDL's offscreen driver, so no display is needed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Runs the probe with environment additions; with signalAfterMs > 0 sends
// SIGTERM once the probe has printed its start-up lines.
Outcome Probe(const std::vector<std::string>& args, const std::vector<std::string>& env,
              int signalAfterMs = 0) {
    std::string dir =
        std::filesystem::temp_directory_path() / ("probe-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string outPath = dir + "/out", errPath = dir + "/err";
    pid_t child = fork();
    if (child == 0) {
        if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr))
            _exit(126);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // SDL's video drivers keep allocations to the end, which the leak
        // checker of a sanitizer build would report as the probe's failure.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        unsetenv("BLASTER");
        unsetenv("TAVARIX_CLOCK");
        for (const std::string& e : env)
            putenv(strdup(e.c_str()));
        std::vector<char*> argv;
        std::string probe = PROBE_PATH;
        argv.push_back(probe.data());
        std::vector<std::string> copy = args;
        for (std::string& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (signalAfterMs > 0) {
        for (int i = 0; i < 200 && Slurp(outPath).find("timer") == std::string::npos; i++)
            usleep(20000);
        usleep(signalAfterMs * 1000);
        kill(child, SIGTERM);
    }
    int status = 0;
    // Bounded: the probe ends by itself in well under a second.
    for (int i = 0; i < 500; i++) {
        if (waitpid(child, &status, WNOHANG) == child) break;
        usleep(20000);
        if (i == 499) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
    }
    Outcome o;
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.out = Slurp(outPath);
    o.err = Slurp(errPath);
    std::filesystem::remove_all(dir);
    return o;
}

std::string Field(const std::string& out, const std::string& name) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, name.size() + 1, name + " ") == 0) return line.substr(name.size() + 1);
    return "";
}

const std::vector<std::string> WINDOW = {"--display", "window", "--audio", "none"};

std::vector<std::string> With(const char* action, std::vector<std::string> rest = WINDOW) {
    rest.insert(rest.begin(), action);
    return rest;
}

TEST(PlatformProcess, HelpAndBadOptions) {
    Outcome help = Probe({"end", "--help"}, {});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--audio auto|none|wav:PATH"), std::string::npos) << help.out;
    Outcome bad = Probe({"end", "--colour"}, {});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "tavarix: unknown option '--colour'\nTry 'tavarix --help'.\n");
    Outcome version = Probe({"end", "--version"}, {});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tavarix 1.0\n");
    // Each mistake exits 2 before anything starts; the message names it.
    const std::pair<std::vector<std::string>, const char*> mistakes[] = {
        {{"end", "--display", "tv"}, "--display takes auto, window or terminal, not 'tv'"},
        {{"end", "--audio=wav:"}, "--audio takes auto, none or wav:PATH, not 'wav:'"},
        {{"end", "--fullscreen=yes"}, "--fullscreen takes no value"},
        {{"end", "save.dat"}, "unexpected argument 'save.dat'"},
    };
    for (const auto& [arguments, message] : mistakes) {
        Outcome mistake = Probe(arguments, {});
        EXPECT_EQ(mistake.status, 2) << arguments.back();
        EXPECT_NE(mistake.err.find(message), std::string::npos) << mistake.err;
        EXPECT_EQ(mistake.out, "") << arguments.back();
    }
    Outcome clock = Probe(With("end"), {"TAVARIX_CLOCK=noon"});
    EXPECT_EQ(clock.status, 2);
    EXPECT_NE(clock.err.find("TAVARIX_CLOCK"), std::string::npos) << clock.err;
}

TEST(PlatformProcess, ABadClockSettingIsQuotedWithoutItsControlCharacters) {
    Outcome clock = Probe(With("end"), {"TAVARIX_CLOCK=noon\x1b]0;x\x07"});
    EXPECT_EQ(clock.status, 2);
    EXPECT_NE(clock.err.find("not 'noon?]0;x?'"), std::string::npos) << clock.err;
}

TEST(PlatformProcess, AStartThatFailsAfterGoodOptionsExits1) {
    // Status 2 is for a mistake on the command line only.
    const std::pair<std::vector<std::string>, std::vector<std::string>> failures[] = {
        {{"end", "--display", "window", "--audio", "wav:/nonexistent-folder/x.wav"}, {}},
        {With("end"), {"TMPDIR=/nonexistent-folder"}},
    };
    for (const auto& [arguments, env] : failures) {
        Outcome failed = Probe(arguments, env);
        EXPECT_EQ(failed.status, 1) << failed.err;
        EXPECT_NE(failed.err.find("/nonexistent-folder"), std::string::npos) << failed.err;
    }
}

TEST(PlatformProcess, RunFolderIsPrivateAndRemovedOnEveryWayOut) {
    Outcome end = Probe(With("end"), {"TAVARIX_CLOCK=100", "TAVARIX_DATA=/some/data"});
    if (end.status != 0 && end.err.find("display") != std::string::npos)
        GTEST_SKIP() << "no window presenter here: " << end.err;
    ASSERT_EQ(end.status, 0) << end.err;
    std::string run = Field(end.out, "run");
    EXPECT_NE(run.find("tavarix-"), std::string::npos) << run;
    EXPECT_FALSE(std::filesystem::exists(run));
    EXPECT_EQ(Field(end.out, "data"), "/some/data");
    EXPECT_EQ(Field(end.out, "blaster"), "A220 I5 D1 H5 P330 T6");
    EXPECT_EQ(Field(end.out, "timer"), "100.0000");

    Outcome fatal = Probe(With("fatal"), {"BLASTER=A240 D1"});
    EXPECT_EQ(fatal.status, 1);
    EXPECT_EQ(fatal.err, "File not found: MENU.KUV\n");
    EXPECT_EQ(Field(fatal.out, "blaster"), "A240 D1");  // a set BLASTER is left alone
    EXPECT_FALSE(std::filesystem::exists(Field(fatal.out, "run")));

    Outcome term = Probe(With("wait"), {}, 100);
    EXPECT_EQ(term.status, 128 + SIGTERM) << term.err;
    std::string termRun = Field(term.out, "run");
    ASSERT_FALSE(termRun.empty());
    EXPECT_FALSE(std::filesystem::exists(termRun));
}

TEST(PlatformProcess, RunsAProgramInItsFolderAndSaysWhenItCannot) {
    Outcome run = Probe(With("run"), {});
    if (run.status != 0 && run.err.find("display") != std::string::npos)
        GTEST_SKIP() << "no window presenter here: " << run.err;
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("/\nran 1 missing 0"), std::string::npos) << run.out;
}

TEST(PlatformProcess, WaveCaptureIsCompleteWhenTheProgramEnds) {
    std::string path =
        std::filesystem::temp_directory_path() / ("probe-" + std::to_string(getpid()) + ".wav");
    Outcome o = Probe({"sound", "--display", "window", "--audio", "wav:" + path}, {});
    if (o.status != 0 && o.err.find("display") != std::string::npos)
        GTEST_SKIP() << "no window presenter here: " << o.err;
    ASSERT_EQ(o.status, 0) << o.err;
    std::string wav = Slurp(path);
    std::filesystem::remove(path);
    ASSERT_GE(wav.size(), 44u);
    auto little = [&](size_t at) {
        return uint32_t(uint8_t(wav[at])) | uint32_t(uint8_t(wav[at + 1])) << 8 |
               uint32_t(uint8_t(wav[at + 2])) << 16 | uint32_t(uint8_t(wav[at + 3])) << 24;
    };
    EXPECT_EQ(little(24), 44100u);
    uint32_t data = little(40);
    EXPECT_EQ(wav.size(), 44u + data);
    // The program ended half a second into the block, which was played to
    // its end first: all 20 000 bytes at 11 111 a second, as 44 100 a second.
    EXPECT_NEAR(double(data), 20000 * 44100 / (1e6 / 90), 20000 * 44100 / (1e6 / 90) / 100);
    // The bytes ramp from 20 up to 219, 200 bytes (794 samples) a ramp: the
    // capture climbs, and falls back (over the few samples between two
    // bytes) exactly once a ramp; the first samples lead in from silence.
    int falls = 0;
    uint32_t fallLength = 0;
    for (uint32_t i = 4; i + 1 < data; i++) {
        int now = uint8_t(wav[44 + i]), next = uint8_t(wav[44 + i + 1]);
        ASSERT_TRUE(now >= 20 && now <= 219) << "sample " << i << ": " << now;
        if (next < now) {
            if (fallLength == 0) falls++;
            ASSERT_LT(++fallLength, 6u) << "sample " << i;
        } else {
            fallLength = 0;
        }
    }
    EXPECT_EQ(falls, 20000 / 200 - 1);
}

}  // namespace
