#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/document/document.h"
#include "reader/export/export.h"
#include "reader/platform/file_output.h"
#include "tests/support/loader_errors.h"
#include "tests/support/qvd_header.h"
#include "tests/support/test_support.h"

using namespace quilview;

namespace {

const std::string kHeader =
    QvdHeader({.defaultColor = "1F", .highlightColor = "0E", .wrap = false});

void Load(const std::string& text, const char* name = "doc.qvd") {
    LoaderErrors errors;
    ASSERT_TRUE(LoadDocumentFromMemory(text.data(), text.size(), name)) << errors.First();
}

std::string AttrsOf(const DocLine& line) {
    std::string attrs(size_t(line.length), '\0');
    CopyAttrs(line, 0, line.length, reinterpret_cast<uint8_t*>(attrs.data()));
    return attrs;
}

int CountLines(const std::string& s) {
    int n = 0;
    for (char c : s)
        n += c == '\n';
    return n;
}

TEST(ReplaceExtension, Table) {
    struct Case {
        const char* name;
        const char* ext;
        const char* expected;
    } cases[] = {
        {"tavx.qvd", "TXT", "tavx.TXT"},
        {"README", "TXT", "README.TXT"},
        {"a.b.c", "TXT", "a.TXT"},
        {"QUILVIEW.QVD", "HTM", "QUILVIEW.HTM"},
        {"QUILVIEW.QVD", "QVD", "QUILVIEW.QVD"},
        {"", "TXT", ""},
        {"./ab", "TXT", "./ab.TXT"},
        {"../x", "TXT", "../x.TXT"},
        {"dir.v2/README", "TXT", "dir.v2/README.TXT"},
    };
    for (const Case& c : cases) {
        std::string name = c.name;
        ReplaceExtension(&name, c.ext);
        EXPECT_EQ(name, c.expected) << "name '" << c.name << "'";
    }
}

TEST(TextBytes, StoredAndDisplayLines) {
    std::string longLine(100, 'x');
    longLine[50] = ' ';
    Load(std::string(kHeader) + "<CENTER>\n" + std::string(20, 'c') + "\n<NO_CENTER>\n" + longLine +
         "\n");
    std::string stored = TextBytes(false);
    EXPECT_EQ(CountLines(stored), document.lineCount);
    EXPECT_EQ(stored.substr(0, 51), std::string(30, ' ') + std::string(20, 'c') + "\n");
    ASSERT_TRUE(ApplyWrap(true));
    std::string wrapped = TextBytes(true);
    EXPECT_EQ(CountLines(wrapped), document.displayCount);
    EXPECT_GT(document.displayCount, document.lineCount);
    FreeDocument();
}

// A text wrapped as it is written has the bytes of the display table's
// text after ApplyWrap at the same width: cuts at spaces, hard cuts, a line
// of exactly the width and one more, blanks only, centred lines both short
// and too long to centre, empty lines, a continued line, UTF-8 output.
TEST(WriteWrappedText, MatchesTheDisplayTableAtEveryWidth) {
    std::string words;
    for (int i = 0; i < 30; i++)
        words += std::string(size_t(1 + i * 7 % 13), char('a' + i % 26)) + " ";
    std::string body = words + "\n" + std::string(200, 'x') + "\n" + std::string(80, 'y') + "\n" +
                       std::string(81, 'z') + "\n\n" + std::string(170, ' ') + "\n<CENTER>\n" +
                       std::string(30, 'c') + "\n" + words + "\n<NO_CENTER>\ncontinued \\\n" +
                       words + "\n\x84\xC9 " + std::string(90, '\xB0') + "\n";
    Load(std::string(kHeader) + body);
    for (int width : {80, 1, 2, 3, 7, 40, 79, 81, 300}) {
        for (bool utf8 : {false, true}) {
            ASSERT_TRUE(ApplyWrap(true, width));
            std::string table = TextBytes(true, utf8);
            FileOutput memory;
            WriteWrappedText(&memory, width, utf8);
            EXPECT_EQ(memory.buffer, table) << "width " << width << (utf8 ? " utf8" : "");
        }
    }
    FreeDocument();
}

TEST(HtmlBytes, HeaderBodyColoursAndTitle) {
    Load(std::string(kHeader) + "plain\n");
    std::string html = HtmlBytes();
    EXPECT_NE(html.find("<TITLE>Generated with Quilview version 1.0</TITLE>\n"), std::string::npos);
    EXPECT_NE(html.find("<BODY BACKGROUND=\"\" BGCOLOR=\"#0000a0\" TEXT=\"#ffffff\"\n"
                        "      LINK=\"#a000a0\" VLINK=\"#ff00ff\" ALINK=\"#ff00ff\">\n\n"
                        "<FONT COLOR=\"#ffffff\">\n"),
              std::string::npos)
        << html;
    const std::string ending = "plain<BR>\n</FONT>\n\n</BODY>\n\n</HTML>\n\n";
    EXPECT_EQ(html.substr(html.size() - ending.size()), ending);
    FreeDocument();
}

TEST(HtmlBytes, LinksEscapesCentringAndRules) {
    Load(std::string(kHeader) + "<LABEL:INDEX>\nsee {L:index}In^C:4E^dex{E} now\n" +
         "q\"<>\x84& \xC9\x01\x7F\n<EOP>\n<CENTER>\n" + std::string(20, 'c') + "\n<EOP>\nlast\n");
    std::string html = HtmlBytes();
    // The colour code inside the link opens no FONT there; the text after
    // the link shows it.
    EXPECT_NE(html.find("<A NAME=\"INDEX\"></A>\nsee <A HREF=\"#INDEX\">[Index]</A>"
                        "</FONT><FONT COLOR=\"#ffff00\"> now<BR>\n"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("q&quot;&lt;&gt;&auml;&amp; &#9556;&#9786;&#8962;<BR>\n"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<CENTER>\n" + std::string(20, 'c') + "<BR>\n"), std::string::npos);
    size_t rules = 0;
    for (size_t at = html.find("<HR WIDTH"); at != std::string::npos;
         at = html.find("<HR WIDTH", at + 1))
        rules++;
    EXPECT_EQ(rules, 2u) << "three pages, two rules";
    // Each rule stands just before the one-space line that ends its page.
    EXPECT_NE(html.find("&#8962;<BR>\n<HR WIDTH=\"100%\" ALIGN=\"CENTER\">\n"
                        "</FONT><FONT COLOR=\"#ffffff\"> <BR>\n<CENTER>\n"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find(std::string(20, 'c') + "<BR>\n<HR WIDTH=\"100%\" ALIGN=\"CENTER\">\n"
                                               "</CENTER>\n <BR>\nlast<BR>\n"),
              std::string::npos)
        << html;
    FreeDocument();
}

TEST(HtmlBytes, IndexLinkExact) {
    Load(std::string(kHeader) + "<LABEL:INDEX>\nBack to {L:INDEX}Index{E}\n");
    std::string html = HtmlBytes();
    EXPECT_NE(html.find("<A HREF=\"#INDEX\">[Index]</A><BR>\n"), std::string::npos) << html;
    FreeDocument();
}

// Label names may hold quotes, angle brackets and ampersands: in NAME and
// HREF they are escaped alike, so the anchors still match and no name can
// end its attribute and add markup of its own.
TEST(HtmlBytes, LabelNamesAreEscapedInAttributes) {
    Load(std::string(kHeader) + "<LABEL:A\"B&C>\n{L:a\"b&c}go{E} {L:x\"><script>}z{E}\n");
    std::string html = HtmlBytes();
    EXPECT_NE(html.find("<A NAME=\"A&quot;B&amp;C\"></A>\n"), std::string::npos) << html;
    EXPECT_NE(html.find("<A HREF=\"#A&quot;B&amp;C\">[go]</A> "
                        "<A HREF=\"#X&quot;&gt;&lt;SCRIPT&gt;\">[z]</A><BR>\n"),
              std::string::npos)
        << html;
    FreeDocument();
}

// A label defined after the last line still gets its anchor, so a link to
// it does not point at nothing.
TEST(HtmlBytes, ALabelAfterTheLastLineHasItsAnchor) {
    Load(std::string(kHeader) + "to {L:end}the end{E}\n<LABEL:END>\n");
    std::string html = HtmlBytes();
    EXPECT_NE(html.find("to <A HREF=\"#END\">[the end]</A><BR>\n<A NAME=\"END\"></A>\n</FONT>\n"),
              std::string::npos)
        << html;
    FreeDocument();
}

// Labels and page ends are walked with cursors: several labels on one line,
// a page ending on the first line, pages ending on consecutive lines, and a
// joined line whose many links (some emptied by the join) open and close
// where they did.
TEST(HtmlBytes, LabelsPagesAndLinksOnCrowdedLines) {
    std::string joined;
    for (int i = 0; i < 300; i++)
        joined += "{L:A}x{E} ^\n";
    Load(std::string(kHeader) + "<EOP>\n<LABEL:A>\n<LABEL:B>\nfirst\n<EOP>\n<EOP>\n<LABEL:C>\n" +
         joined + "end\n");
    std::string html = HtmlBytes();
    EXPECT_NE(html.find("<FONT COLOR=\"#ffffff\">\n<HR WIDTH=\"100%\" ALIGN=\"CENTER\">\n"
                        " <BR>\n<A NAME=\"A\"></A>\n<A NAME=\"B\"></A>\nfirst<BR>\n"
                        "<HR WIDTH=\"100%\" ALIGN=\"CENTER\">\n <BR>\n"
                        "<HR WIDTH=\"100%\" ALIGN=\"CENTER\">\n <BR>\n<A NAME=\"C\"></A>\n"
                        "<A HREF=\"#A\">[x]</A> <A HREF=\"#A\">[x]</A> "),
              std::string::npos)
        << html.substr(0, 800);
    size_t opened = 0, closed = 0;
    for (size_t at = html.find("<A HREF"); at != std::string::npos;
         at = html.find("<A HREF", at + 1))
        opened++;
    for (size_t at = html.find("</A>"); at != std::string::npos; at = html.find("</A>", at + 1))
        closed++;
    EXPECT_EQ(opened, 300u);
    EXPECT_EQ(closed, 300u + 3u) << "each link and each of the three anchors closes once";
    FreeDocument();
}

// A marker formed by removing one inside it makes a second link start in
// the column of the first: the first in table order is the one opened.
TEST(HtmlBytes, OfLinksStartingInOneColumnTheFirstOpens) {
    std::string header = kHeader;
    header.replace(header.find("<LINK_BORDERS:[]>"), 17, "<LINK_BORDERS:{L>");
    Load(header + "{L:A}{E}:B}{E}{E}:C}{E} x\n");
    ASSERT_EQ(document.lines[0].linkCount, 2);
    EXPECT_EQ(document.lines[0].links[1].startCol, document.lines[0].links[0].startCol);
    std::string html = HtmlBytes();
    EXPECT_NE(html.find("\">\n<A HREF=\"#A\">{L</A>{E}:C}{E} x<BR>\n"), std::string::npos) << html;
    FreeDocument();
}

// Plain text goes out 32 (or, portably, eight) bytes at a time: an
// escaped character, a colour change, or a link's start or end at any
// offset of such a stretch still takes its own form, in the middle of a
// line and among its last columns, which are tested from a padded copy.
TEST(HtmlBytes, EscapesAndColourChangesAtEveryOffset) {
    struct Special {
        std::string source;
        std::string html;
    } specials[] = {
        {"\"", "&quot;"},
        {"<", "&lt;"},
        {">", "&gt;"},
        {"&", "&amp;"},
        {"\x84", "&auml;"},
        {"\x7F", "&#8962;"},
        {"^C:0E^", "</FONT><FONT COLOR=\"#ffff00\">"},
        {"{L:A}x{E}", "<A HREF=\"#A\">[x]</A>"},
        {"{L:A}xxxxxxxxxxxx{E}", "<A HREF=\"#A\">[xxxxxxxxxxxx]</A>"},
    };
    for (const Special& special : specials) {
        for (std::string tail : {std::string(35, 'b'), std::string(19, 'b'), std::string("bbb"),
                                 std::string("b"), std::string()}) {
            // A colour code that ends the line changes no character's colour.
            if (tail.empty() && special.source[0] == '^') continue;
            for (int offset = 0; offset <= 33; offset++) {
                std::string line = std::string(size_t(offset), 'a') + special.source + tail;
                Load(std::string(kHeader) + line + "\n");
                std::string expected =
                    std::string(size_t(offset), 'a') + special.html + tail + "<BR>\n";
                EXPECT_NE(HtmlBytes().find("\">\n" + expected), std::string::npos)
                    << "'" << special.source << "' at " << offset << " before '" << tail << "'";
                FreeDocument();
            }
        }
    }
}

// Streamed into a file, a conversion of many blocks has exactly the bytes
// of the string form.
TEST(WriteHtml, StreamedFileEqualsTheStringForm) {
    std::string body;
    for (int i = 0; i < 20000; i++)
        body += "<LABEL:L" + std::to_string(i) + ">\nline {L:L0}" + std::to_string(i) +
                "{E} ^C:1E^text^C:XX^ \x84\n<EOP>\n";
    Load(std::string(kHeader) + body);
    std::string expected = HtmlBytes();
    ASSERT_GT(expected.size(), 3 * FILE_OUTPUT_BLOCK);
    TempFolder folder("writers-stream");
    std::string path = (folder.path / "doc.HTM").string();
    FileOutput out;
    ASSERT_TRUE(OpenFileOutput(path, &out));
    WriteHtml(&out);
    EXPECT_LE(out.buffer.size(), FILE_OUTPUT_BLOCK) << "the output was gathered, not streamed";
    ASSERT_TRUE(CommitFileOutput(&out));
    EXPECT_TRUE(ReadWholeFile(path) == expected);
    FreeDocument();
}

// A joined line whose page text is larger than the writer's block goes out
// whole, in a file as in the string form.
TEST(WriteHtml, ALineLargerThanTheBlockGoesOutWhole) {
    std::string body;
    std::string expected = "\">\n";
    for (int i = 0; i < 20000; i++) {
        body += "{L:A}x{E} ^C:1E^y^C:XX^ ^\n";
        expected +=
            "<A HREF=\"#A\">[x]</A> </FONT><FONT COLOR=\"#ffff00\">y"
            "</FONT><FONT COLOR=\"#ffffff\"> ";
    }
    Load(std::string(kHeader) + body + "end\n<LABEL:A>\n");
    ASSERT_GT(expected.size(), 4 * FILE_OUTPUT_BLOCK);
    expected += "end<BR>\n<A NAME=\"A\"></A>\n</FONT>\n";
    std::string html = HtmlBytes();
    EXPECT_NE(html.find(expected), std::string::npos) << html.substr(0, 600);
    TempFolder folder("writers-long-line");
    std::string path = (folder.path / "doc.HTM").string();
    FileOutput out;
    ASSERT_TRUE(OpenFileOutput(path, &out));
    WriteHtml(&out);
    ASSERT_TRUE(CommitFileOutput(&out));
    EXPECT_TRUE(ReadWholeFile(path) == html);
    FreeDocument();
}

TEST(ManualBytes, ReloadsToTheSameDocument) {
    LoaderErrors errors;
    ASSERT_TRUE(LoadDocument(nullptr)) << errors.First();
    std::vector<std::string> texts, attrs;
    for (int i = 0; i < document.lineCount; i++) {
        texts.push_back(document.lines[i].text);
        attrs.push_back(AttrsOf(document.lines[i]));
    }
    std::string source = ManualBytes();
    FreeDocument();
    Load(source, "QUILVIEW.QVD");
    ASSERT_EQ(document.lineCount, int(texts.size()));
    for (int i = 0; i < document.lineCount; i++) {
        EXPECT_EQ(document.lines[i].text, texts[i]) << "line " << i;
        EXPECT_EQ(AttrsOf(document.lines[i]), attrs[i]) << "line " << i;
    }
    FreeDocument();
}

}  // namespace
