// The body: control lines, labels, colour codes, links, continuations.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "reader/document/loader.h"
#include "tests/reader/document/document_support.h"

using namespace quilview;

namespace {

class BodyTest : public DocumentTest {
  protected:
    // Loads the body under the reference header and fails on any error.
    void LoadBody(const std::vector<std::string>& body, const std::string& header = Header()) {
        std::string text = header;
        for (const std::string& l : body)
            text += l + "\n";
        ASSERT_TRUE(Load(text)) << (errors().empty() ? "" : errors()[0]);
        ASSERT_TRUE(errors().empty());
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (int k = 0; k < document.lineCount; k++)
            out.push_back(LineText(k));
        return out;
    }
    std::string Labels() {
        std::string out;
        for (int i = 0; i < document.labelCount; i++) {
            out += std::string(out.empty() ? "" : " ") + document.storedLabels[i].name + "@" +
                   std::to_string(document.storedLabels[i].line);
        }
        return out;
    }
};

using Lines = std::vector<std::string>;

TEST_F(BodyTest, ControlLines) {
    struct Case {
        Lines body;
        Lines texts;
        std::string pageEnds;
        std::string labels;
    };
    const std::string name49(49, 'N');
    const std::string name50(50, 'N');
    const Case cases[] = {
        {{"a", "<EOP>", "<LABEL:X>", "b"}, {"a", " ", "b"}, "1 2", "X@2"},
        {{" < e o p > ", "a"}, {" ", "a"}, "0 1", ""},
        {{"<LABEL:A>", "<LABEL:B>", "x", "<LABEL:A>", "y"}, {"x", "y"}, "1", "A@0 B@0 A@1"},
        {{"<label: my_Label >", "t"}, {"t"}, "0", "MY_LABEL@0"},
        {{"<LABEL:TWO WORDS>", "t"}, {"t"}, "0", "TWOWORDS@0"},
        {{"<LABEL:" + name49 + ">", "t"}, {"t"}, "0", name49 + "@0"},
        {{"<LABEL:" + name50 + ">", "t"}, {"<LABEL:" + name50 + ">", "t"}, "1", ""},
        {{"<LABEL:A<B>", "t"}, {"<LABEL:A<B>", "t"}, "1", "A<B@0"},
        {{"<LABEL:>", "<FOO>", "<EOP", "t"}, {"<LABEL:>", "<FOO>", "<EOP", "t"}, "3", ""},
        {{"/0", "/0 ", " /0"}, {" ", "/0 ", " /0"}, "2", ""},
        {{"a", "<LABEL:END>"}, {"a"}, "0", "END@1"},
        {{}, {}, "-1", ""},
        {{"<EOP>"}, {" "}, "0 0", ""},
        // Blanks beyond what the first pass looks at.
        {{std::string(60, ' ') + "<LABEL:X>", std::string(100, ' ') + "< E O P >", "t"},
         {" ", "t"},
         "0 1",
         "X@0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.body));
        LoadBody(c.body);
        EXPECT_EQ(Texts(), c.texts);
        EXPECT_EQ(Join(StoredPageEnds()), c.pageEnds);
        EXPECT_EQ(Labels(), c.labels);
    }
}

TEST_F(BodyTest, FindLabelTakesTheFirstDefinition) {
    LoadBody({"<LABEL:A>", "x", "<LABEL:A>", "y", "<LABEL:B>"});
    EXPECT_EQ(FindLabel("A"), 0);
    EXPECT_EQ(FindLabel("B"), 2);  // defined after the last line
    EXPECT_EQ(FindLabel("C"), -1);
    EXPECT_EQ(FindLabel("a"), -1);
    EXPECT_EQ(FindLabel(""), -1);
    LoadBody({"no labels"});
    EXPECT_EQ(FindLabel("A"), -1);
    EXPECT_EQ(document.labelCount, 0);
}

TEST_F(BodyTest, SwitchesDoNotStackAndPagesResetThem) {
    LoadBody({"<NO_LINKS>", "<NO_LINKS>", "<LINKS>", "x {L:A}go{E}", "<CENTER>", "c1", "<CENTER>",
              "c2", "<NO_COLORS>", "<NO_LINKS>", "^C:1E^ {L:A}go{E}", "<EOP>", "^C:1E^x {L:A}go{E}",
              "<CENTER>", "c3", "<NO_CENTER>", "n"});
    EXPECT_EQ(Texts(),
              (Lines{"x [go]", "c1", "c2", "^C:1E^ {L:A}go{E}", " ", "x [go]", "c3", "n"}));
    std::vector<int> centered;
    for (int k = 0; k < document.lineCount; k++)
        centered.push_back(document.lines[k].centered);
    EXPECT_EQ(centered, (std::vector<int>{0, 1, 1, 1, 0, 0, 1, 0}));
    EXPECT_EQ(LineAttrs(5), "1E 1E 1E 1E 1E 1E");
}

TEST_F(BodyTest, ColorCodes) {
    struct Case {
        std::string line;
        std::string text;
        std::string attrs;
    };
    // Default 17 (grey on blue), highlight CF (white on red, blinking).
    std::string header = Header(4, "<DEFAULT_COLOR:17>");
    header.replace(header.find("<HILIGHT_COLOR:0F>"), 18, "<HILIGHT_COLOR:CF>");
    const Case cases[] = {
        {"a^C:4E^b", "ab", "17 4E"},
        {"^C:CE^b", "b", "CE"},
        {"^C:X9^b", "b", "19"},
        {"^C:HH^b^C:XX^c", "bc", "CF 17"},
        {"^C:HX^b", "b", "C7"},
        {"^c:4e^b", "b", "4E"},
        {"^C:ZZ^b", "^C:ZZ^b", "17 17 17 17 17 17 17"},
        {"^^C:4E^b", "^C:4E^b", "17 17 17 17 17 17 17"},
        {"^^c", "^c", "17 17"},
        {"^^x", "^^x", "17 17 17"},
        {"a^b", "a^b", "17 17 17"},
        {"^C;4E^b", "^C;4E^b", "17 17 17 17 17 17 17"},
        {"^C:4E", "^C:4E", "17 17 17 17 17"},
        {"^C:4E-^C:1F^b", "^C:4E-b", "17 17 17 17 17 17 1F"},
        {"^C:17^Grey on blue^C:71^Blue on grey^C:XX^", "Grey on blueBlue on grey",
         "17 17 17 17 17 17 17 17 17 17 17 17 71 71 71 71 71 71 71 71 71 71 71 71"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LoadBody({c.line}, header);
        EXPECT_EQ(LineText(0), c.text);
        EXPECT_EQ(LineAttrs(0), c.attrs);
    }
}

TEST_F(BodyTest, ColorStaysUntilThePageEnds) {
    LoadBody({"ab^C:1E^cd", "ef", "<NO_COLORS>", "^C:4E^g", "<EOP>", "h"});
    EXPECT_EQ(LineAttrs(0), "07 07 1E 1E");
    EXPECT_EQ(LineAttrs(1), "1E 1E");
    EXPECT_EQ(LineText(2), "^C:4E^g");
    EXPECT_EQ(LineAttrs(2), "1E 1E 1E 1E 1E 1E 1E");
    EXPECT_EQ(LineAttrs(3), "07");  // the page-end line
    EXPECT_EQ(LineAttrs(4), "07");
}

TEST_F(BodyTest, Links) {
    struct Case {
        std::string line;
        std::string text;
        std::string links;
    };
    const std::string label50(50, 'Q');
    const std::string label51(51, 'Q');
    const Case cases[] = {
        {"x{L:A}yz{E}w", "x[yz]w", "(1,4,A)"},
        {"{l:go}Go{e} and {L:two words}x{E}", "[Go] and [x]", "(0,3,GO)(9,11,TWO WORDS)"},
        {"{L:A}one {L:B}two{E} end", "[one {L:B}two] end", "(0,13,A)"},
        {"{L:}text{E} more", "{L:}text{E} more", ""},
        {"{L:A#B}text{E} more", "{L:A#B}text{E} more", ""},
        {"{L:A{B}text{E} more", "{L:A{B}text{E} more", ""},
        {"{L:" + label51 + "}t{E}", "{L:" + label51 + "}t{E}", ""},
        {"{L:" + label50 + "}t{E}", "[t]", "(0,2," + label50 + ")"},
        {"a {E} b {L:A}c{E}", "a {E} b [c]", "(8,10,A)"},
        {"{L:A}never closed", "{L:A}never closed", ""},
        {"{L:A}{E}", "[]", "(0,1,A)"},
        {"{L:A}x", "{L:A}x", ""},
        {"{L:A}a{E}{L:B}b{E}", "[a][b]", "(0,2,A)(3,5,B)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LoadBody({c.line});
        EXPECT_EQ(LineText(0), c.text);
        EXPECT_EQ(LineLinks(0), c.links);
    }
}

// The links of every line live in one table: each line still has its own,
// lines without links have none, and a continued line's links follow the
// ones it joins, their columns moved along.
TEST_F(BodyTest, EachLineKeepsItsOwnLinks) {
    LoadBody({"{L:A}a{E}", "none", "b {L:B}b{E} ^", "{L:C}c{E}", "", "{L:D}d{E}{L:E}e{E}"});
    EXPECT_EQ(LineLinks(0), "(0,2,A)");
    EXPECT_EQ(LineLinks(1), "");
    EXPECT_EQ(document.lines[1].links, nullptr);
    EXPECT_EQ(LineText(2), "b [b] [c]");
    EXPECT_EQ(LineLinks(2), "(2,4,B)(6,8,C)");
    EXPECT_EQ(LineLinks(3), "");
    EXPECT_EQ(LineLinks(4), "(0,2,D)(3,5,E)");
}

// Links packed closer than the link table is first sized for make it move
// several times while lines are stored: every line, continued ones too,
// must still point at its own.
TEST_F(BodyTest, EachLineKeepsItsOwnLinksAsTheirTableMoves) {
    std::vector<std::string> body;
    for (int i = 0; i < 3000; i++) {
        std::string label = "L" + std::to_string(i);
        body.push_back("{L:" + label + "}a{E}{L:" + label + "}b{E}" + (i % 5 == 0 ? " ^" : ""));
    }
    LoadBody(body);
    ASSERT_EQ(document.lineCount, 2400);
    int source = 0;
    for (int k = 0; k < document.lineCount; k++) {
        const DocLine& line = document.lines[k];
        int joined = source % 5 == 0 ? 2 : 1;
        ASSERT_EQ(line.linkCount, 2 * joined) << "line " << k;
        for (int i = 0; i < line.linkCount; i++) {
            std::string label = "L" + std::to_string(source + i / 2);
            ASSERT_EQ(line.links[i].label, label) << "line " << k << " link " << i;
            ASSERT_EQ(line.text[line.links[i].startCol], '[') << "line " << k << " link " << i;
        }
        source += joined;
    }
}

TEST_F(BodyTest, LinkMarkersKeepTheAttributesOfTheText) {
    struct Case {
        std::string line;
        std::string text;
        std::string attrs;
    };
    // A border keeps the attribute of the marker character it replaces;
    // the colour stretches a removed marker held vanish with it.
    const Case cases[] = {
        {"x{L:A}y^C:4E^z{E}w", "x[yz]w", "07 07 07 4E 4E 4E"},
        {"^C:4E^{L:A}y{E}^C:1F^w", "[y]w", "4E 4E 4E 1F"},
        {"a{L:A}b{E^C:1F^}c", "a[b]c", "07 07 07 1F 1F"},
        {"{L:^C:1F^A}x{E}", "[x]", "1F 1F 1F"},
        {"a{L:^C:1F^A^C:2E^}x{E}", "a[x]", "07 2E 2E 2E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LoadBody({c.line});
        EXPECT_EQ(LineText(0), c.text);
        EXPECT_EQ(LineAttrs(0), c.attrs);
    }
    LoadBody({"x{L:A}y^C:4E^z{E}w"});
    EXPECT_EQ(LineLinks(0), "(1,4,A)");
}

TEST_F(BodyTest, BordersComeFromTheHeader) {
    LoadBody({"see {L:A}this{E}"}, Header(9, "<LINK_BORDERS:()>"));
    EXPECT_EQ(LineText(0), "see (this)");
    EXPECT_EQ(LineLinks(0), "(4,9,A)");
}

TEST_F(BodyTest, ReformedMarkersStayInsideTheText) {
    // Borders that spell a marker again make the rescan find more links
    // than the line had markers; every column must stay inside the text.
    LoadBody({"{L:A}{E}:B}{E}{E}:C}{E} x{L:A}y{L:]B}c{E}"}, Header(9, "<LINK_BORDERS:{L>"));
    const DocLine& line = document.lines[0];
    ASSERT_GT(line.linkCount, 0);
    for (int i = 0; i < line.linkCount; i++) {
        EXPECT_LE(0, line.links[i].startCol);
        EXPECT_LE(line.links[i].startCol, line.links[i].endCol);
        EXPECT_LT(line.links[i].endCol, line.length);
    }
}

// After a link closes, the scan looks again from three characters before
// its right border, so a marker whose brace lies there (in the link's text
// or a border) is found, and one lying further back is not.
TEST_F(BodyTest, RescanAfterALinkStartsThreeBeforeItsRightBorder) {
    struct Case {
        std::string borders;
        std::string line;
        std::string text;
        std::string links;
    };
    const Case cases[] = {
        // The brace three, two and one before the right border, and on it.
        {"[]", "{L:A}xyz{L:{E}B}y{E}.", "[xyz[y].", "(0,7,A)(4,6,]B)"},
        {"(:", "{L:A}xy{L{E}B}y{E}.", "(xy(y:.", "(0,5,A)(3,5,B)"},
        {"(L", "{L:A}x{{E}:B}y{E}.", "(x(yL.", "(0,3,A)(2,4,B)"},
        {"({", "{L:A}x{E}L:B}y{E}.", "(x(y{.", "(0,2,A)(2,4,B)"},
        // Four before: out of reach.
        {"[]", "{L:A}w{L:x{E}B}y{E}.", "[w{L:x]B}y{E}.", "(0,6,A)"},
        // A brace there that opens nothing; the scan goes on to the next.
        {"[]", "{L:A}x{{E} tail {L:B}y{E}", "[x{] tail [y]", "(0,3,A)(10,12,B)"},
        // A brace as the left border, within reach of a short text.
        {"{]", "{L:A}L:{E}B}y{E} {L:C}z{E}", "{y] {z]", "(0,3,A)(0,2,]B)(4,6,C)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.borders + " " + c.line);
        LoadBody({c.line}, Header(9, "<LINK_BORDERS:" + c.borders + ">"));
        EXPECT_EQ(LineText(0), c.text);
        EXPECT_EQ(LineLinks(0), c.links);
    }
}

TEST_F(BodyTest, Continuations) {
    struct Case {
        Lines body;
        Lines texts;
        std::string pageEnds;
    };
    const Case cases[] = {
        {{"ab ^", "cd"}, {"ab cd"}, "0"},
        {{"a ^", "b ^", "c"}, {"a b c"}, "0"},
        {{"x ^", "<EOP>", "y"}, {"x <EOP>", "y"}, "1"},
        {{"x ^", "<LABEL:A>"}, {"x <LABEL:A>"}, "0"},
        {{" ^", "next"}, {" ^", "next"}, "1"},
        {{"a^", "b"}, {"a^", "b"}, "1"},
        {{"a ^"}, {"a "}, "0"},
        {{"a ^", "/0"}, {"a  "}, "0"},
        {{"a {L:A}b ^", "c{E} d"}, {"a {L:A}b c{E} d"}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.body));
        LoadBody(c.body);
        EXPECT_EQ(Texts(), c.texts);
        EXPECT_EQ(Join(StoredPageEnds()), c.pageEnds);
    }
}

// A body line is parsed where it is stored while the text block has room
// for a whole line, and in the work buffer once the block is nearly full: a
// block of lines (mostly plain, so that the codes taken out leave less
// room than a line may need at the end) repeated many times must come out
// the same in every copy, the last ones included.
TEST_F(BodyTest, LinesParsedInPlaceAndInTheWorkBufferAgree) {
    Lines block = {"\tlead ^C:1E^yellow ^C:XX^{L:A}link{E} ^", "joined {L:B}two{E}^C:4F^ red ^",
                   "^C:1E^", "<EOP>"};
    for (int i = 0; i < 20; i++)
        block.push_back("plain text of sixty characters, " + std::string(28, 'a' + i));
    std::vector<std::string> body;
    for (int copy = 0; copy < 100; copy++)
        body.insert(body.end(), block.begin(), block.end());
    LoadBody(body);
    ASSERT_GT(document.storeSize, size_t(8 * loading::WORK_SIZE));
    const int copies = 100;
    const int perCopy = 22;  // the joined line (its colour code last), the page end, the plain
    ASSERT_EQ(document.lineCount, copies * perCopy);
    EXPECT_EQ(LineText(0), "        lead yellow [link] joined [two] red ");
    EXPECT_EQ(LineLinks(0), "(20,25,A)(34,38,B)");
    for (int c = 1; c < copies; c++) {
        for (int k = 0; k < perCopy; k++) {
            SCOPED_TRACE("copy " + std::to_string(c) + ", line " + std::to_string(k));
            EXPECT_EQ(LineText(c * perCopy + k), LineText(k));
            EXPECT_EQ(LineAttrs(c * perCopy + k), LineAttrs(k));
            EXPECT_EQ(LineLinks(c * perCopy + k), LineLinks(k));
        }
    }
}

// A body line standing whole in the source is parsed from there; one with
// a carriage return (or among the source's last bytes) from a copy
// gathered first. Each case, under each pair of borders and each switch,
// must come out of both the same, and so must the line after it (the
// colour it inherits).
TEST_F(BodyTest, LinesParsedWhereReadAndGatheredAgree) {
    const std::string a60(60, 'a');
    const std::string b70(70, 'b');
    const std::string q50(50, 'Q');
    const std::vector<Lines> cases = {
        // Colour codes that form or break link markers as they go.
        {"{^C:1E^L:A}x{E}"},
        {"{L^C:1E^:A}x{E}"},
        {"{L:A^C:1E^}x{E}"},
        {"{L:ab^C:1E^}x{E}"},
        {"{L:A}x{^C:1E^E}"},
        {"{L:A}x{E^C:XX^} {L:A}y{E}"},
        {"^C:{E^ {L:A}x{E} ^C:1{^ {L:B}y{E}"},
        {"^^{L:A}x{E} ^^C{L:B}y{E} ^^^C:1E^z"},
        // Links: nested, unclosed, labels at and past the longest.
        {"{L:A}one {L:B}two{E} end {L:C}three{E}"},
        {"{L:A}never closed ^C:1E^ coloured"},
        {"{L:" + q50 + "}t{E} {L:" + q50 + "Q}u{E}"},
        {"{L:a b}x^C:1E^y^C:XX^{E}z {l:\x82z}w{e}"},
        {"{L:A}x{{E} tail {L:B}y{E} {L:C}z{{E}"},
        // Markers the rescan after a link finds among its last columns.
        {"{L:A}xyz{L:{E}B}y{E}."},
        {"{L:A}xy{L{E}B}y{E}."},
        {"{L:A}x{{E}:B}y{E}."},
        {"{L:A}x{E}L:B}y{E}."},
        {"{L:A}L:{E}B}y{E} {L:C}z{E}"},
        {"{L:A}w{L:x{E}B}y{E}."},
        {"{L:}x{E} {L:#}y{E} {L:A{E}"},
        // Codes side by side, and stretches across 64 columns.
        {"^C:1E^^C:1E^{L:A}^C:2F^x{E}^C:XX^^C:XX^"},
        {a60 + "^C:1E^" + b70 + "{L:A}" + b70 + "{E}" + a60 + "^C:XX^" + b70},
        {a60 + "{L:A}" + "^C:4F^" + a60 + "{E}^C:XX^"},
        // Carets and braces at the end of the line.
        {"end ^C:1"},
        {"end ^C"},
        {"end ^^"},
        {"end {"},
        {"end {L:A}"},
        {"x{L:A}y{E"},
        // Continuations, joined where they are parsed.
        {"ab {L:A}x ^", "c{E} ^C:1E^d ^", "e{L:B}f{E}"},
        {"^C:1E^yellow ^", "^C:XX^plain ^", "/0"},
    };
    const std::string borders[] = {"[]", "{}", "{]", "[{", "(L", "(:", "({", "^^"};
    const std::string switches[] = {"", "<NO_COLORS>", "<NO_LINKS>"};
    // A line is parsed where it was read away from the source's end and room for a
    // whole piece in the text block after it.
    std::string filler;
    for (int k = 0; k < 2 * loading::WORK_SIZE / 100; k++)
        filler += std::string(99, 'f') + "\n";
    auto loaded = [&](const std::string& header, const std::string& first, const Lines& body,
                      const char* end) {
        std::string text = header + (first.empty() ? "" : first + "\n");
        for (const std::string& l : body)
            text += l + end;
        text += "after\n" + filler;
        EXPECT_TRUE(Load(text));
        std::string out;
        for (int k = 0; k < document.lineCount - 2 * loading::WORK_SIZE / 100; k++)
            out += LineText(k) + " | " + LineAttrs(k) + " | " + LineLinks(k) + "\n";
        return out;
    };
    for (const std::string& b : borders) {
        const std::string header = Header(9, "<LINK_BORDERS:" + b + ">");
        for (const std::string& sw : switches) {
            for (const Lines& body : cases) {
                SCOPED_TRACE(b + " " + sw + " " + ::testing::PrintToString(body));
                EXPECT_EQ(loaded(header, sw, body, "\n"), loaded(header, sw, body, "\r\n"));
            }
        }
    }
}

TEST_F(BodyTest, ContinuationMovesTheLinksOfTheJoinedLine) {
    LoadBody({"<CENTER>", "{L:A}a{E} ^", "cd {L:B}e{E}"});
    EXPECT_EQ(LineText(0), "[a] cd [e]");
    EXPECT_EQ(LineLinks(0), "(0,2,A)(7,9,B)");
    LoadBody({"ab ^", "cd {L:B}e{E}"});
    EXPECT_EQ(LineText(0), "ab cd [e]");
    EXPECT_EQ(LineLinks(0), "(6,8,B)");
    EXPECT_EQ(document.lineCount, 1);
}

TEST_F(BodyTest, LongRunOfContinuedLinesKeepsEveryLink) {
    std::vector<std::string> body;
    std::string expected;
    for (int i = 0; i < 300; i++) {
        body.push_back("{L:A" + std::to_string(i % 7) + "}x{E}" + std::string(i % 3, '-') + " ^");
        expected += "[x]" + std::string(i % 3, '-') + " ";
    }
    body.push_back("{L:END}e{E} {L:END}f{E}");
    expected += "[e] [f]";
    LoadBody(body);
    ASSERT_EQ(document.lineCount, 1);
    EXPECT_EQ(LineText(0), expected);
    const DocLine& line = document.lines[0];
    ASSERT_EQ(line.linkCount, 302);
    for (int i = 0; i < line.linkCount; i++) {
        EXPECT_EQ(line.text[line.links[i].startCol], '[') << i;
        EXPECT_EQ(line.text[line.links[i].endCol], ']') << i;
    }
    EXPECT_STREQ(line.links[5].label, "A5");
    EXPECT_STREQ(line.links[301].label, "END");
}

TEST_F(BodyTest, LabelsFollowTheLinksCase) {
    LoadBody({"<label:Target>", "x", "go {L:tArGeT}there{E}", "{L:TWO WORDS}x{E} .",
              "<LABEL:TWO WORDS>", "y"});
    EXPECT_EQ(FindLabel(document.lines[1].links[0].label), 0);
    EXPECT_STREQ(document.lines[2].links[0].label, "TWO WORDS");
    EXPECT_EQ(FindLabel(document.lines[2].links[0].label), -1);
    EXPECT_EQ(FindLabel("TWOWORDS"), 3);
}

}  // namespace

// The byte marks the parser scans lines with: exactly the columns holding
// the byte, among neighbours one bit or one count away from it, and none
// beyond the count (which holds the byte too).
TEST(ByteMarksTest, MarkExactlyTheColumnsHoldingTheByte) {
    const unsigned char bytes[] = {'^', '{', 0x00, 0x7F, 0x80, 0xFF};
    uint32_t seed = 12345;
    for (unsigned char byte : bytes) {
        const unsigned char near[] = {
            static_cast<unsigned char>(byte ^ 1), static_cast<unsigned char>(byte ^ 0x80),
            static_cast<unsigned char>(byte + 1), static_cast<unsigned char>(byte - 1), byte};
        for (int count = 0; count <= 64; count++) {
            char text[80];
            memset(text, static_cast<char>(byte), sizeof text);
            uint64_t expected = 0;
            for (int k = 0; k < count; k++) {
                seed = seed * 1103515245 + 12345;
                text[k] = static_cast<char>(near[(seed >> 16) % 5]);
                if (static_cast<unsigned char>(text[k]) == byte) expected |= uint64_t{1} << k;
            }
            SCOPED_TRACE("byte " + std::to_string(byte) + ", count " + std::to_string(count));
            EXPECT_EQ(loading::ByteMarks(text, count, static_cast<char>(byte)), expected);
            EXPECT_EQ(loading::ByteMarksPortable(text, count, static_cast<char>(byte)), expected);
        }
    }
}
