/*
 * Builds a fresh emulated PC for a media test and reads back what the game code did to it.
 * StartMachine comes first: it makes the run folder and resets the game's settings and the port
 * log that the other helpers rely on. Steps then run through InGame or FatalMessage, according to
 * whether they should return or end the program. Afterwards the port writes, files, played bytes,
 * screen rows and colours are read from the platform's state, not from copies kept here.
 */
#include "tests/game/media/media_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "game/media/media.h"
#include "game/platform/test_platform.h"
#include "tests/support/test_support.h"

using namespace tavarix;

namespace {

std::unique_ptr<TempFolder> folder;

void RemoveFolder() {
    folder.reset();
}

// Removes the last machine's folder when the test program ends.
class FolderCleanup : public testing::Environment {
  public:
    void TearDown() override { RemoveFolder(); }
};
// gtest owns the environment once it is added. The variable is there so that the call runs before
// main, in time for the tests.
testing::Environment* const cleanup = testing::AddGlobalTestEnvironment(new FolderCleanup);

}  // namespace

std::string Describe(const std::vector<PortWrite>& writes) {
    std::ostringstream out;
    out << std::hex;
    for (const PortWrite& w : writes)
        out << w.port << ":" << int(w.value) << " ";
    return out.str();
}

void StartMachine(const char* blaster, uint8_t dspMajor, uint8_t dspMinor) {
    RemoveFolder();
    folder = std::make_unique<TempFolder>("media_test");
    ASSERT_FALSE(folder->path.empty());
    TestPlatformOptions options;
    options.folder = folder->path.string();
    options.environment.clear();
    if (blaster != nullptr) options.environment["BLASTER"] = blaster;
    options.dspMajor = dspMajor;
    options.dspMinor = dspMinor;
    StartTestPlatform(options);
    // A global of the game that would otherwise carry the last test's settings into this machine.
    // The port log is cleared last, so writes made while starting up are not counted.
    blasterSettings = {};
    ClearPortLog();
}

void InGame(const std::function<void()>& steps) {
    ScenarioResult result = RunScenario(steps);
    EXPECT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
}

std::string FatalMessage(const std::function<void()>& steps) {
    ScenarioResult result = RunScenario(steps);
    // Returned rather than failed here: the caller's comparison with the expected message then
    // fails and shows this text.
    if (result.outcome != SCENARIO_ENDED) return "(did not end the program)";
    EXPECT_EQ(result.status, 1);
    return result.message;
}

std::vector<PortWrite> TakePortWrites() {
    std::vector<PortWrite> writes;
    for (const PortAccess& a : PortWrites())
        writes.push_back({a.port, a.value});
    ClearPortLog();
    return writes;
}

void PutRunFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(std::filesystem::path(RunFolder()) / name, std::ios::binary);
    out << bytes;
}

bool RunFileExists(const std::string& name) {
    for (const auto& entry : std::filesystem::directory_iterator(RunFolder())) {
        // Ignores case, as DOS file names do.
        if (strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0) return true;
    }
    return false;
}

std::vector<uint8_t> CardPlayed() {
    // Long enough for any block of the tests to play out.
    AdvanceTime(30);
    const std::string& played = ::PlayedSamples();
    return std::vector<uint8_t>(played.begin(), played.end());
}

std::vector<std::string> ScreenLines() {
    std::istringstream text(CurrentScreenMode() == MODE_PICTURE ? PictureText() : ScreenText());
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

Colour ReadColour(int index) {
    std::vector<uint8_t> palette = Palette();
    return {palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2]};
}
