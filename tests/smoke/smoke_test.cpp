#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_support.h"

// SDL is loaded only when a window or the sound device opens: what never
// opens either maps no display or audio library. The dynamic linker's trace
// of every file it loads (dlopen included) shows it.
TEST(Smoke, NoDisplayOrAudioLibraryWithoutAWindow) {
    TempFolder folder("smoke-libraries");
    std::string text = (folder.path / "note.txt").string();
    std::ofstream(text) << "twelve bytes";
    const std::string game = TAVX_BUILD_DIR "/game/shell/tavarix";
    const std::string reader = TAVX_BUILD_DIR "/reader/ui/quilview";
    const std::string runs[] = {
        game + " --help",
        game + " --version",
        reader + " --help",
        reader + " --version",
        reader + " --to txt -o - '" + text + "'",
        reader + " --to txt --display window -o '" + text + ".out' '" + text + "'",
    };
    for (const std::string& run : runs) {
        std::string trace =
            CaptureCommand("LD_DEBUG=files " + run + " 2>&1 >/dev/null </dev/null; echo status=$?");
        EXPECT_NE(trace.find("libc.so"), std::string::npos) << "no loader trace for " << run;
        EXPECT_NE(trace.find("status=0"), std::string::npos) << run << "\n" << trace;
        for (const char* library : {"libSDL2", "libX11", "libwayland", "libpulse", "libasound"})
            EXPECT_EQ(trace.find(library), std::string::npos) << run << " loaded " << library;
    }
}
