// Replays the committed fuzz corpus through the fuzz entry, built without
// libFuzzer, so that every input once found stays covered. A broken rule in
// the entry traps and fails the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(FuzzReplayTest, CorpusLoadsWithoutBreakingARule) {
    std::filesystem::path folder = std::filesystem::path(TAVX_SOURCE_DIR) / "fuzz/corpus/document";
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::string data = bytes.str();
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.data()), data.size()), 0);
        inputs++;
    }
    EXPECT_GT(inputs, 0) << "no corpus in " << folder;
}
