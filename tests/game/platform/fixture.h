// A temporary run folder and a started test platform for each test; the
// DMA programming the card tests share; ZIP archives made on the spot.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "game/platform/platform.h"
#include "game/platform/test_platform.h"
#include "tests/support/test_support.h"

using namespace tavarix;

class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.empty());
        options_.folder = folder_;
        StartTestPlatform(options_);
    }
    // Restarts the platform with changed options.
    void Restart() {
        options_.folder = folder_;
        StartTestPlatform(options_);
    }
    void WriteFile(const std::string& name, const std::string& bytes) {
        std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
    }
    bool Exists(const std::string& name) { return std::filesystem::exists(folder_ + "/" + name); }

    TempFolder temp_{"gplat"};
    std::string folder_ = temp_.path.string();
    TestPlatformOptions options_;
};

// DMA channel 1 as the driver programs it: mask, flip-flop, mode 0x49,
// address, page, count, unmask.
inline void ProgramDma(uint32_t address, int count) {
    PortOut(0x0A, 0x05);
    PortOut(0x0C, 0);
    PortOut(0x0B, 0x49);
    PortOut(0x02, uint8_t(address & 0xFF));
    PortOut(0x02, uint8_t((address >> 8) & 0xFF));
    PortOut(0x83, uint8_t(address >> 16));
    PortOut(0x03, uint8_t(count & 0xFF));
    PortOut(0x03, uint8_t(count >> 8));
    PortOut(0x0A, 0x01);
}

using ArchiveEntries = std::vector<std::pair<std::string, std::string>>;

// Writes a ZIP archive holding the entries, deflated; names are marked as
// UTF-8 where libzip takes them so (not with control characters), else
// stored as raw bytes.
inline void MakeZip(const std::string& path, const ArchiveEntries& entries) {
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr) << path;
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        ASSERT_NE(source, nullptr);
        if (zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            ASSERT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_RAW), 0) << name;
        }
    }
    ASSERT_EQ(zip_close(zip), 0) << path;
}
