// UTF-8 sources: which are taken for UTF-8, what they decode to, and the
// forced readings; from memory, from a file (judged chunk by chunk) and
// from a pipe (read into memory once).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "reader/document/loader.h"
#include "tests/reader/document/document_support.h"
#include "tests/support/test_support.h"

namespace {

class EncodingTest : public DocumentTest {
  protected:
    void TearDown() override {
        SetSourceEncoding(ENCODING_AUTO);
        DocumentTest::TearDown();
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (int k = 0; k < document.lineCount; k++)
            texts.push_back(LineText(k));
        return texts;
    }
};

const std::string FINNISH = "Hyv\xC3\xA4\xC3\xA4 p\xC3\xA4iv\xC3\xA4\xC3\xA4\n\xC3\x96ljy\n";
const std::vector<std::string> FINNISH_CP437 = {"Hyv\x84\x84 p\x84iv\x84\x84", "\x99ljy"};
// Twelve sequences: enough to outweigh one stray byte.
const std::string FINNISH_TWICE = FINNISH + FINNISH;
const std::string BOM = "\xEF\xBB\xBF";

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; i++)
        out += text;
    return out;
}

TEST_F(EncodingTest, WhatIsTakenForUtf8AndWhatItBecomes) {
    struct Case {
        const char* what;
        SourceEncoding encoding;
        std::string bytes;
        std::vector<std::string> lines;
        bool utf8;
    } cases[] = {
        {"UTF-8 Finnish", ENCODING_AUTO, FINNISH, FINNISH_CP437, true},
        {"what CP437 lacks",
         ENCODING_AUTO,
         "2 \xE2\x82\xAC \xC2\xA9 \xF0\x9F\x98\x80 \xC3\xA5\n",
         {"2 ? ? ? \x86"},
         true},
        {"CP437 umlauts",
         ENCODING_AUTO,
         "Hyv\x84\x84 p\x84iv\x84\x84\n",
         {"Hyv\x84\x84 p\x84iv\x84\x84"},
         false},
        {"ASCII only", ENCODING_AUTO, "plain\n", {"plain"}, false},
        {"an overlong form", ENCODING_AUTO, "a\xC0\xAF\xC3\xA4\n", {"a\xC0\xAF\xC3\xA4"}, false},
        {"a surrogate", ENCODING_AUTO, "\xED\xA0\x80\xC3\xA4\n", {"\xED\xA0\x80\xC3\xA4"}, false},
        {"cut at the end", ENCODING_AUTO, "\xC3\xA4\xC3", {"\xC3\xA4\xC3"}, false},
        {"one stray Latin-1 byte among twelve sequences",
         ENCODING_AUTO,
         FINNISH_TWICE + "caf\xE9\n",
         {FINNISH_CP437[0], FINNISH_CP437[1], FINNISH_CP437[0], FINNISH_CP437[1], "caf?"},
         true},
        {"one stray byte among six: not ten times as many",
         ENCODING_AUTO,
         FINNISH + "caf\xE9\n",
         {"Hyv\xC3\xA4\xC3\xA4 p\xC3\xA4iv\xC3\xA4\xC3\xA4", "\xC3\x96ljy", "caf\xE9"},
         false},
        {"CP437 line drawing", ENCODING_AUTO, "\xC4\xC4\xB3\n", {"\xC4\xC4\xB3"}, false},
        {"a byte-order mark before ASCII", ENCODING_AUTO, BOM + "plain\n", {"plain"}, true},
        {"a byte-order mark, forced CP437", ENCODING_CP437, BOM + "plain\n", {"plain"}, false},
        {"a byte-order mark, forced UTF-8", ENCODING_UTF8, BOM + "\xC3\xA4\n", {"\x84"}, true},
        {"anything after the end mark", ENCODING_AUTO, "\xC3\xA4\n\x1A\x84\xFF", {"\x84"}, true},
        {"forced CP437: the old mojibake",
         ENCODING_CP437,
         FINNISH,
         {"Hyv\xC3\xA4\xC3\xA4 p\xC3\xA4iv\xC3\xA4\xC3\xA4", "\xC3\x96ljy"},
         false},
        {"forced UTF-8 on CP437 bytes", ENCODING_UTF8, "H\x84r\n", {"H?r"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetSourceEncoding(c.encoding);
        ASSERT_TRUE(Load(c.bytes));
        EXPECT_EQ(Texts(), c.lines);
        EXPECT_EQ(document.readAsUtf8, c.utf8 ? 1 : 0);
    }
    SetSourceEncoding(ENCODING_AUTO);
    ASSERT_TRUE(Load(FINNISH_TWICE + FINNISH_TWICE + "caf\xE9 \xFF\n"));
    EXPECT_EQ(document.readAsUtf8, 1);
    EXPECT_EQ(Utf8BadBytes(), 2);
}

// A byte-order mark is no part of the first line, in every encoding: the
// document is still hypertext.
TEST_F(EncodingTest, AByteOrderMarkBeforeTheHeaderKeepsHypertext) {
    for (SourceEncoding encoding : {ENCODING_AUTO, ENCODING_CP437, ENCODING_UTF8}) {
        SCOPED_TRACE(int(encoding));
        SetSourceEncoding(encoding);
        ASSERT_TRUE(Load(BOM + Qvd({"K\xC3\xA4sikirja"})));
        EXPECT_EQ(document.isHypertext, 1);
        EXPECT_EQ(LineText(0), encoding == ENCODING_CP437 ? "K\xC3\xA4sikirja" : "K\x84sikirja");
    }
}

// A character beyond ASCII, or a byte no valid sequence has, at every
// offset of ASCII text longer than two of the check's widest steps: the
// wide steps must not skip it, nor a sequence cut by the end of the bytes.
TEST(ScanUtf8Test, FindsTheFirstByteBeyondAsciiAtEveryOffset) {
    const size_t size = 72;
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
    } cases[] = {{"a 2-byte character", "\xC3\xA4", true},
                 {"a 4-byte character", "\xF0\x9F\x98\x80", true},
                 {"a CP437 byte", "\x84", false},
                 {"a lone lead byte", "\xC3", false}};
    for (const Case& c : cases) {
        for (size_t at = 0; at + c.bytes.size() <= size; at++) {
            std::string text(size, 'a');
            text.replace(at, c.bytes.size(), c.bytes);
            const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
            size_t used = 0;
            loading::Utf8Counts counts;
            loading::ScanUtf8(p, text.size(), true, &used, &counts);
            EXPECT_EQ(counts.sequences, c.valid ? 1 : 0) << c.what << " at " << at;
            EXPECT_EQ(counts.badBytes, c.valid ? 0 : 1) << c.what << " at " << at;
            // Not the last bytes: a sequence cut by their end is left over.
            if (c.valid && c.bytes.size() > 1) {
                counts = {};
                size_t end = at + c.bytes.size() - 1;
                loading::ScanUtf8(p, end, false, &used, &counts);
                EXPECT_EQ(used, at) << c.what << " cut at " << at;
                EXPECT_EQ(counts.sequences, 0);
            }
        }
    }
}

// Links and labels are found in the decoded text: columns count characters.
TEST_F(EncodingTest, AUtf8DocumentHasItsLinksInCharacterColumns) {
    ASSERT_TRUE(Load(Qvd({"\xC3\xA4\xC3\xA4 {L:KYL\xC3\x84}Kyl\xC3\xA4{E}", "<LABEL:X>"})));
    EXPECT_EQ(LineText(0), "\x84\x84 [Kyl\x84]");
    EXPECT_EQ(LineLinks(0), "(3,8,KYL\x8E)");
    EXPECT_EQ(document.readAsUtf8, 1);
}

TEST_F(EncodingTest, FilesAndPipesAreJudgedAsMemoryIs) {
    TempFolder folder("quilview-encoding");
    // A character cut by the 64 KiB chunks the file is judged in, and a
    // CP437 byte far beyond the first chunk.
    std::string cut = std::string(65535, 'a') + "\xC3\xA4\n";
    std::string late = std::string(200000, 'a') + "\xC3\xA4\n\x84\n";
    struct Case {
        const char* what;
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"finnish", FINNISH, true},
        {"cut", cut, true},
        {"late", late, false},
        {"four bytes cut", std::string(65534, 'a') + "\xF0\x9F\x98\x80\n", true},
        {"cut, then no continuation",
         std::string(65535, 'a') + "\xC3"
                                   "a\n",
         false},
        {"end mark after a cut", std::string(65535, 'a') + "\xC3\x1A\xA4", false},
        {"file ends in a sequence", "\xC3\xA4 \xC3", false},
        {"bytes after the end mark", "\xC3\xA4\n\x1A\xFF", true},
        {"a stray byte in a later chunk", FINNISH_TWICE + std::string(200000, 'a') + "\xE9\n",
         true},
        {"a byte-order mark", BOM + "plain\n", true},
        // The judge gives up early only when the rest cannot tip it: ten bad
        // bytes in the first chunk, a hundred sequences far after them.
        {"bad bytes first, outweighed later",
         Repeat("\x84", 10) + std::string(70000, 'a') + Repeat("\xC3\xA4", 100) + "\n", true},
        {"bad bytes first, not quite outweighed",
         Repeat("\x84", 10) + std::string(70000, 'a') + Repeat("\xC3\xA4", 99) + "\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load(c.bytes));
        std::vector<std::string> fromMemory = Texts();
        EXPECT_EQ(document.readAsUtf8, c.utf8 ? 1 : 0);

        std::string path = (folder.path / c.what).string();
        std::ofstream(path, std::ios::binary) << c.bytes;
        ASSERT_TRUE(LoadPath(path.c_str()));
        EXPECT_EQ(Texts(), fromMemory);
        EXPECT_EQ(document.readAsUtf8, c.utf8 ? 1 : 0);

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        FILE* writer = fdopen(fds[1], "wb");
        pid_t child = fork();
        if (child == 0) {
            fwrite(c.bytes.data(), 1, c.bytes.size(), writer);
            fclose(writer);
            _exit(0);
        }
        fclose(writer);
        std::string pipePath = "/dev/fd/" + std::to_string(fds[0]);
        ASSERT_TRUE(LoadPath(pipePath.c_str()));
        close(fds[0]);
        EXPECT_EQ(Texts(), fromMemory);
        EXPECT_EQ(document.readAsUtf8, c.utf8 ? 1 : 0);
        waitpid(child, nullptr, 0);
    }
}

}  // namespace
