// Reading sources: line ends, carriage returns, the end mark, pieces of
// long lines, tabs, plain text, files against memory, the control scan.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reader/document/loader.h"
#include "tests/reader/document/document_support.h"
#include "tests/support/test_support.h"

using namespace quilview;

namespace {

class SourceTest : public DocumentTest {
  protected:
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (int k = 0; k < document.lineCount; k++)
            out.push_back(LineText(k));
        return out;
    }
};

using Lines = std::vector<std::string>;

TEST_F(SourceTest, LinesOfPlainText) {
    struct Case {
        std::string bytes;
        Lines lines;
    };
    const std::string a2046(2046, 'a');
    const std::string a2047(2047, 'a');
    const Case cases[] = {
        {"one\ntwo", {"one", "two"}},
        {"one\ntwo\n", {"one", "two"}},
        {"\n\n", {"", ""}},
        {"a\r\nb\rc\r\n", {"a", "bc"}},
        {"a\n\r", {"a"}},
        {"a\n\r\r\n\r", {"a", ""}},
        {"a\nb\x1A"
         "c\nd\n",
         {"a", "b"}},
        {"a\n\x1A"
         "b\n",
         {"a"}},
        {"a\tb\t", {"a        b        "}},
        {a2047 + "\n", {a2047, ""}},
        // The same after a first line, where the chunk's mask is made.
        {"x\n" + a2047 + "\n" + a2046 + "\ny\n", {"x", a2047, "", a2046, "y"}},
        {a2046 + "\n", {a2046}},
        {a2046 + "\r\n", {a2046}},
        {std::string("nul\0inside\n", 11), {"nul"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes.substr(0, 40)));
        ASSERT_TRUE(Load(c.bytes));
        EXPECT_EQ(document.isHypertext, 0);
        EXPECT_EQ(Texts(), c.lines);
        EXPECT_EQ(Join(StoredPageEnds()), std::to_string(c.lines.size() - 1));
    }
}

TEST_F(SourceTest, LongLineIsReadInPieces) {
    std::string line;
    for (int i = 0; i < 5000; i++)
        line += static_cast<char>('a' + i % 26);
    ASSERT_TRUE(Load(line + "\nend\n"));
    ASSERT_EQ(document.lineCount, 4);
    EXPECT_EQ(LineText(0), line.substr(0, 2047));
    EXPECT_EQ(LineText(1), line.substr(2047, 2047));
    EXPECT_EQ(LineText(2), line.substr(4094));
    EXPECT_EQ(document.lines[2].length, 906);
    EXPECT_EQ(LineText(3), "end");
}

TEST_F(SourceTest, PlainTextIsOneGreyPage) {
    ASSERT_TRUE(Load("<HYPERTEXT>\n\tx ^C:1E^ {L:A}y{E}\n<EOP>\n"));
    EXPECT_EQ(document.isHypertext, 0);
    EXPECT_EQ(Texts(), (Lines{"<HYPERTEXT>", "        x ^C:1E^ {L:A}y{E}", "<EOP>"}));
    EXPECT_EQ(document.pageCount, 1);
    EXPECT_EQ(document.pageEnds[0], 2);
    for (int k = 0; k < document.lineCount; k++) {
        EXPECT_EQ(document.lines[k].linkCount, 0);
        EXPECT_FALSE(document.lines[k].centered);
        for (int i = 0; i < document.lines[k].length; i++)
            EXPECT_EQ(AttrAt(document.lines[k], i), 7);
    }
    EXPECT_EQ(document.lineCapacity, 3 + 16);
    EXPECT_EQ(document.wrapOn, 0);
    EXPECT_EQ(document.header.defaultWrap, 0);
}

TEST_F(SourceTest, TabsInHeaderAndBody) {
    std::string text = Header(3, "<VERSION:\t1>") + "\ta\n";
    ASSERT_TRUE(Load(text));
    EXPECT_EQ(LineText(0), "        a");
    // A piece of tabs only expands to eight times its length.
    ASSERT_TRUE(Load(Header() + std::string(2047, '\t') + "\n"));
    EXPECT_EQ(document.lines[0].length, 2047 * 8);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(SourceTest, FilesLoadLikeTheirBytes) {
    const char* const fixtures[] = {"sample.qvd", "plain.txt", "crlf.qvd"};
    for (const char* name : fixtures) {
        SCOPED_TRACE(name);
        std::string path = std::string(TAVX_SOURCE_DIR) + "/tests/fixtures/qvd/" + name;
        std::string bytes = ReadFile(path);
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(Load(bytes));
        std::vector<std::string> fromMemory = Texts();
        std::string links;
        for (int k = 0; k < document.lineCount; k++)
            links += LineLinks(k) + LineAttrs(k) + "|";
        ASSERT_TRUE(LoadPath(path.c_str()));
        EXPECT_EQ(Texts(), fromMemory);
        std::string fileLinks;
        for (int k = 0; k < document.lineCount; k++)
            fileLinks += LineLinks(k) + LineAttrs(k) + "|";
        EXPECT_EQ(fileLinks, links);
        EXPECT_STREQ(document.fileName, path.c_str());
        EXPECT_EQ(document.isBuiltIn, 0);
    }
}

// A file is read in chunks and its control bytes found from each chunk's
// mask; bytes in memory have their mask made a window at a time wherever
// the reading stands. So a file loads as its bytes from memory do with
// each kind of byte at and around a chunk's end: a line
// feed, a carriage return and CR/LF, a tab, a NUL, the end mark, a line of
// 2046 or 2047 bytes or longer, and the file's last line without a line
// feed; and the same where a line starts well inside either chunk.
TEST_F(SourceTest, PlainFilesLoadLikeTheirBytesAcrossChunkEnds) {
    TempFolder folder("quilview-source");
    const std::string specials[] = {"\n",
                                    "\r",
                                    "\r\n",
                                    "\t",
                                    std::string(1, '\0'),
                                    "\x1A",
                                    std::string(2046, 'L') + "\n",
                                    std::string(2047, 'M') + "\n",
                                    std::string(3000, 'N')};
    std::string clean;
    while (clean.size() < 210000)
        clean += "a line of text " + std::to_string(clean.size()) + "\n";
    const size_t chunk = loading::READ_CHUNK;
    std::string path = (folder.path / "plain.txt").string();
    // Where a line starts early in the first chunk, near its end and early
    // in the second, and each offset around the end.
    std::vector<size_t> offsets = {clean.find('\n', 100) + 1, clean.rfind('\n', chunk - 3) + 1,
                                   clean.find('\n', chunk) + 1};
    for (size_t at = chunk - 3; at <= chunk + 1; at++)
        offsets.push_back(at);
    for (const std::string& special : specials) {
        for (size_t at : offsets) {
            for (bool last : {false, true}) {
                // `last`: the special ends the file, else two chunks of clean
                // lines follow.
                std::string bytes = clean.substr(0, at) + special;
                if (!last) bytes += clean.substr(at, 2 * chunk) + "tail";
                SCOPED_TRACE(::testing::PrintToString(special.substr(0, 4)) + " at " +
                             std::to_string(at) + (last ? " ending the file" : ""));
                ASSERT_TRUE(Load(bytes));
                std::vector<std::string> fromMemory = Texts();
                std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
                ASSERT_TRUE(LoadPath(path.c_str()));
                EXPECT_EQ(Texts(), fromMemory);
            }
        }
    }
}

TEST_F(SourceTest, CrlfDocumentEqualsItsLfTwin) {
    std::string dir = std::string(TAVX_SOURCE_DIR) + "/tests/fixtures/qvd/";
    ASSERT_TRUE(LoadPath((dir + "crlf.qvd").c_str()));
    EXPECT_EQ(document.isHypertext, 1);
    std::vector<std::string> crlf = Texts();
    std::string lf = ReadFile(dir + "crlf.qvd");
    std::string stripped;
    for (char c : lf) {
        if (c != '\r') stripped += c;
    }
    ASSERT_TRUE(Load(stripped));
    EXPECT_EQ(Texts(), crlf);
}

// A source that cannot be read twice (a pipe, /dev/stdin) is read into
// memory once and loads as the same bytes from a file do; one that is
// empty has the file's message.
TEST_F(SourceTest, APipeIsReadOnceAndLoadsAsTheFileDoes) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;  // empty: the load fails
    } cases[] = {
        {"one\ntwo\n", {"one", "two"}},
        {"a\tb\r\n\x1A after the end mark", {"a        b"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(write(fds[1], c.bytes.data(), c.bytes.size()), ssize_t(c.bytes.size()));
        close(fds[1]);
        std::string path = "/dev/fd/" + std::to_string(fds[0]);
        EXPECT_EQ(LoadPath(path.c_str()), !c.lines.empty());
        close(fds[0]);
        if (c.lines.empty()) {
            ASSERT_EQ(errors().size(), 1u);
            EXPECT_EQ(errors()[0], "File '" + path + "' is too short..");
            EXPECT_EQ(document.lines, nullptr);
        } else {
            EXPECT_TRUE(errors().empty());
            EXPECT_EQ(Texts(), c.lines);
            EXPECT_STREQ(document.fileName, path.c_str());
        }
        FreeDocument();
    }
}

TEST_F(SourceTest, ErrorsGoToStandardErrorWithoutHook) {
    SetErrorDialog(nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadDocumentFromMemory("", 0, "empty.txt"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "File 'empty.txt' is too short..\n");
}

// The control-byte mask of every mask the build has, for a control byte at
// every offset of a buffer of several mask words and a tail, behind bytes
// that sit at the edge of the test (0x20) or carry a top bit (0x80, 0xA0,
// 0xFF), with a second control byte after it, cut at several lengths: each
// bit as the byte says, and none set past the length. The portable mask is
// what a machine without SSE2 or of the other byte order runs, and a test
// build forces it for the whole loader.
TEST(MaskControlsTest, MarksEveryControlByteAndNothingElse) {
    struct Mask {
        const char* name;
        void (*make)(const unsigned char*, size_t, uint64_t*);
    };
    std::vector<Mask> masks = {{"chosen", loading::MaskControls},
                               {"portable", loading::MaskControlsPortable}};
#if defined(TAVX_SCAN_SSE2)
    masks.push_back({"sse2", loading::MaskControlsSse2});
#endif
#if defined(TAVX_SCAN_AVX2)
    if (loading::Avx2Available()) masks.push_back({"avx2", loading::MaskControlsAvx2});
#endif
    const unsigned char fillers[] = {0x20, 0x7F, 0x80, 0xA0, 0xFF};
    const unsigned char controls[] = {0x00, 0x09, 0x0A, 0x0D, 0x1A, 0x1F};
    const size_t size = 150;
    for (unsigned char filler : fillers) {
        for (unsigned char control : controls) {
            for (size_t at = 0; at < size; at++) {
                std::vector<unsigned char> bytes(size, filler);
                bytes[at] = control;
                if (at + 2 < size) bytes[at + 2] = 0x00;
                for (size_t n : {size_t(0), at, at + 1, size_t(64), size_t(128), size}) {
                    if (n > size) continue;
                    std::vector<uint64_t> expected((size + 63) / 64, 0);
                    for (size_t i = 0; i < n; i++)
                        if (bytes[i] < 0x20) expected[i / 64] |= uint64_t(1) << (i % 64);
                    size_t words = (n + 63) / 64;
                    for (const Mask& mask : masks) {
                        std::vector<uint64_t> got(expected.size(), ~uint64_t(0));
                        mask.make(bytes.data(), n, got.data());
                        for (size_t w = 0; w < words; w++) {
                            EXPECT_EQ(got[w], expected[w])
                                << mask.name << ": filler " << int(filler) << " control "
                                << int(control) << " at " << at << " of " << n << ", word " << w;
                        }
                        for (size_t w = words; w < got.size(); w++)
                            EXPECT_EQ(got[w], ~uint64_t(0))
                                << mask.name << ": word " << w << " written past " << n << " bytes";
                    }
                }
            }
        }
    }
}

TEST(UtilityTest, StringHelpers) {
    char text[64] = " a\tb c ";
    StripBlanks(text);
    EXPECT_STREQ(text, "abc");
    char tabs[64] = "\tx\t";
    ExpandTabs(tabs, sizeof tabs);
    EXPECT_STREQ(tabs, "        x        ");
    char small[8] = "\tx";
    ExpandTabs(small, sizeof small);  // cut off to what fits
    EXPECT_STREQ(small, "       ");
    EXPECT_TRUE(StartsWith("<EOP>", "<EOP>"));
    EXPECT_FALSE(StartsWith("<EO", "<EOP>"));
    EXPECT_FALSE(StartsWith("<EOP>", ""));
    EXPECT_EQ(CountChar("a<b<c", '<'), 2);
    char del[16] = "abcdef";
    DeleteChars(del, 1, 2);
    EXPECT_STREQ(del, "adef");
    DeleteChars(del, 9, 1);
    EXPECT_STREQ(del, "adef");
    DeleteChars(del, 2, 99);
    EXPECT_STREQ(del, "ad");
    char empty[4] = "";
    DeleteChars(empty, 0, 1);
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(ParseAttrPair('1', 'e'), 0x1E);
    EXPECT_EQ(ParseAttrPair('F', 'F'), 0xFF);
    EXPECT_EQ(ParseAttrPair('G', '0'), -1);
    EXPECT_EQ(ParseAttrPair('0', 'X'), -1);
    char norm[32] = " <eop ä> ";
    NormalizeLine(norm);
    EXPECT_STREQ(norm, "<EOPä>");
}

}  // namespace
