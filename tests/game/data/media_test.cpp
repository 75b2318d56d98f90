// The shipped pictures and sounds through the game's own media code on the
// test platform: each picture shows and fades to black, each sound plays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/media/media.h"
#include "game/platform/test_platform.h"
#include "tests/support/test_support.h"
#include "tools/assets/assets.h"

using namespace tavarix;

namespace fs = std::filesystem;

namespace {

// The unpacked archives in a temporary folder, as the game's run folder.
struct UnpackedFolder {
    // temp has to come before path: members are set up in the order they are declared, and path
    // refers to a member of temp.
    TempFolder temp{"tavx_media"};
    const fs::path& path = temp.path;
    std::vector<NamedFile> files;
    UnpackedFolder() {
        // ASSERT cannot be used in a constructor, so a missing folder only ends the unpacking
        // here; each test checks path itself before going on.
        if (path.empty()) return;
        for (const char* archive : {"PICDATA.BIN", "WAVDATA.BIN"}) {
            std::vector<NamedFile> some;
            std::string error;
            EXPECT_TRUE(
                ReadArchive(TAVX_BUILD_DIR "/game/shell/" + std::string(archive), &some, &error))
                << error;
            files.insert(files.end(), some.begin(), some.end());
        }
        for (const NamedFile& f : files)
            std::ofstream(path / f.name, std::ios::binary) << f.bytes;
    }
    // Returns a reference, so the empty result for an unknown name is a static that outlives the
    // call.
    const std::string& Bytes(const std::string& name) const {
        static const std::string none;
        for (const NamedFile& f : files)
            if (f.name == name) return f.bytes;
        return none;
    }
};

}  // namespace

TEST(ShippedMedia, EachPictureShowsAndFadesToBlackOrWithinOneUnitOfIt) {
    UnpackedFolder folder;
    ASSERT_FALSE(folder.path.empty());
    for (const char* name : {"ZIZIO", "BRIL", "TAVX", "MENU", "QUIT", "GBYE", "G-OVER", "ZIZIO-EN",
                             "BRIL-EN", "TAVX-EN", "MENU-EN", "QUIT-EN", "GBYE-EN", "G-OVER-EN"}) {
        TestPlatformOptions options;
        options.folder = folder.path.string();
        StartTestPlatform(options);
        SetScreenMode(MODE_PICTURE);
        // Run as a scenario so that a fatal error in the game comes back as an outcome with a
        // message, which the ASSERT prints.
        ScenarioResult shown = RunScenario([&] { ShowPicture(name); });
        ASSERT_EQ(shown.outcome, SCENARIO_RETURNED) << name << ": " << shown.message;
        const std::string& kuv = folder.Bytes(std::string(name) + ".KUV");
        ASSERT_EQ(kuv.size(), 64007u) << name;
        // The length is given because colour 0 is a zero byte, at which a plain C string would
        // end.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(FramePixels()), 64000), kuv.substr(7))
            << name;
        std::vector<uint8_t> before = Palette();
        ScenarioResult faded = RunScenario([] { FadeToBlack(); });
        ASSERT_EQ(faded.outcome, SCENARIO_RETURNED) << name << ": " << faded.message;
        std::vector<uint8_t> after = Palette();
        int lit = 0, darkest = 0;
        const uint8_t* pixels = FramePixels();
        for (int i = 0; i < 64000; i++) {
            // Looks at the colours the pixels use, three palette bytes each; a palette entry that
            // no pixel uses may stay bright.
            const uint8_t* was = &before[pixels[i] * 3];
            const uint8_t* now = &after[pixels[i] * 3];
            if (was[0] + was[1] + was[2] > 0) lit++;
            darkest = std::max({darkest, int(now[0]), int(now[1]), int(now[2])});
        }
        EXPECT_LE(darkest, 1) << name << " keeps a pixel brighter than one unit after the fade";
        // A picture that was black from the start would pass the check above, so at least 6401
        // pixels must have been lit before.
        EXPECT_GT(lit, 64000 / 10) << name << " showed almost nothing before the fade";
    }
}

TEST(ShippedMedia, EachSoundPlaysWholeInOneBlockAtItsRate) {
    UnpackedFolder folder;
    ASSERT_FALSE(folder.path.empty());
    // A struct, not structured bindings: clang 14 cannot capture those in
    // the scenario's lambda.
    const struct {
        const char* name;
        double rate;
    } sounds[] = {{"ZS.WAV", 11000}, {"G-OVER.WAV", 10000}, {"GBYE.WAV", 17000}};
    for (const auto& sound : sounds) {
        const char* name = sound.name;
        // A time constant counts whole microseconds per sample, so 11000 a second can only be
        // approached: 91 microseconds give 10989 and 90 give 11111, both within the 2% allowed
        // below.
        double rate = sound.rate;
        TestPlatformOptions options;
        options.folder = folder.path.string();
        StartTestPlatform(options);
        ScenarioResult played = RunScenario([&] { PlayWave(name, rate); });
        ASSERT_EQ(played.outcome, SCENARIO_RETURNED) << name << ": " << played.message;
        // Long enough for any of the three: even 32767 samples at the slowest rate, 10000 a
        // second, take under 3.3 seconds.
        AdvanceTime(5);
        std::string samples = folder.Bytes(name).substr(44);
        ASSERT_EQ(CardBlocks().size(), 1u) << name;
        // The card plays at the rate its time constant gives, within 2%.
        EXPECT_NEAR(CardBlocks()[0].rate, rate, rate * 0.02) << name;
        EXPECT_TRUE(CardBlocks()[0].finished) << name;
        EXPECT_EQ(PlayedSamples(), samples) << name;
    }
}
