#include <gtest/gtest.h>

#include <filesystem>

// The build tree holds both programs.
TEST(Smoke, ProgramsAreBuilt) {
    EXPECT_TRUE(std::filesystem::exists(TAVX_BUILD_DIR "/game/shell/tavarix"));
    EXPECT_TRUE(std::filesystem::exists(TAVX_BUILD_DIR "/reader/ui/quilview"));
}
