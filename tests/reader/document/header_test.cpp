// The two modes and the twelve header lines with their messages.
#include <string>

#include "tests/reader/document/document_support.h"

using namespace quilview;

namespace {

// Checks how the header is parsed by loading small documents from memory and then looking at the
// shared global document and the recorded errors. A table of one-line replacements pins the
// message for faulty lines, and the other tests pin the stored values, unusual border characters,
// what makes a source hypertext rather than plain text, and a source that ends inside the header.
// Each load replaces the state left by the one before, so expectations must directly follow their
// own load.
class HeaderTest : public DocumentTest {};

// One replaced header line with its expected outcome. `line` counts from 1, because Header takes 0
// to mean that nothing is replaced, and the same number appears in the message.
struct HeaderCase {
    int line;
    std::string replacement;
    std::string message;  // empty: the load succeeds
};

TEST_F(HeaderTest, EveryHeaderMessageNamesItsLine) {
    // Fifty characters still load and 51 fail, so the home label rows stand on both sides of the
    // limit.
    const std::string label50(50, 'A');
    const std::string label51(51, 'A');
    // A wrong form and a wrong value give different messages. A colour needs exactly two
    // characters before the closing bracket, so `7` and `077` fail on form, while `0G` has the
    // form and fails on its value. An empty version or wrap setting fails on value, but an empty
    // colour on form.
    const HeaderCase cases[] = {
        {2, "<HEADERS>", "'<HEADER>' expected on line #2.."},
        {2, " < header > ", ""},
        {3, "<VERSION:2>", "Version number is invalid on line #3.."},
        {3, "<VERSION:A>", "Version number is invalid on line #3.."},
        {3, "<VERSION:>", "Version number is invalid on line #3.."},
        {3, "<VERSION:1>>", "'<VERSION:x>' expected on line #3.."},
        {3, "VERSION:1>", "'<VERSION:x>' expected on line #3.."},
        {3, "< version : 1 >", ""},
        {4, "<DEFAULT_COLOR:7>", "'<DEFAULT_COLOR:xx>' expected on line #4.."},
        {4, "<DEFAULT_COLOR:0G>", "Default color is invalid on line #4.."},
        {4, "<DEFAULT_COLOR:XX>", "Default color is invalid on line #4.."},
        {4, "<DEFAULT_COLOR:077>", "'<DEFAULT_COLOR:xx>' expected on line #4.."},
        {5, "<LINK_COLOR:5>", "'<LINK_COLOR:xx>' expected on line #5.."},
        {5, "<LINK_COLOR:5Z>", "Link color is invalid on line #5.."},
        {6, "<SELLINK_COLOR:0Q>", "Selected link color is invalid on line #6.."},
        {6, "<SELLINK_COLOR:0D", "'<SELLINK_COLOR:xx>' expected on line #6.."},
        {7, "<HILIGHT_COLOR:H0>", "Hi-lighted link color is invalid on line #7.."},
        {7, "<HILIGHT_COLOR:>", "'<HILIGHT_COLOR:xx>' expected on line #7.."},
        {8, "<DEFAULT_WRAP:MAYBE>", "Default wrap needs either ON- or OFF-position on line #8.."},
        {8, "<DEFAULT_WRAP:>", "Default wrap needs either ON- or OFF-position on line #8.."},
        {8, "<DEFAULT_WRAP ON>", "'<DEFAULT_WRAP:x>' expected on line #8.."},
        {9, "<LINK_BORDERS:[>", "'<LINK_BORDERS:xx>' expected on line #9.."},
        {9, "<LINK_BORDERS:[]]", "'<LINK_BORDERS:xx>' expected on line #9.."},
        {10, "<HOMELABEL:" + label51 + ">", "Home label is too long (max. 50 chars) on line #10.."},
        {10, "<HOMELABEL:" + label50 + ">", ""},
        {10, "<HOMELABEL:A>>", "'<HOMELABEL:x>' expected on line #10.."},
        {11, "<INDEXLABEL:" + label51 + ">",
         "Index label is too long (max. 50 chars) on line #11.."},
        {11, "INDEXLABEL:", "'<INDEXLABEL:x>' expected on line #11.."},
        {12, "<BODY> x", "'<BODY>' expected on line #12.."},
        {12, "", "'<BODY>' expected on line #12.."},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line) + ": '" + c.replacement + "'");
        bool ok = Load(Header(c.line, c.replacement) + "text\n");
        if (c.message.empty()) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(errors().empty());
            EXPECT_EQ(document.isHypertext, 1);
        } else {
            EXPECT_FALSE(ok);
            // A count of one on every failing row holds only if each load starts with an empty
            // list. Being fatal, the assertion also keeps errors()[0] from reading an empty
            // vector.
            ASSERT_EQ(errors().size(), 1u);
            EXPECT_EQ(errors()[0], c.message);
            ExpectEmptyDocument();
        }
    }
}

// Mixed case and stray blanks do not change the values: ` 4 5` is read as 0x45, `ab` gives the
// borders A and B, and ` home page ` is stored as HOMEPAGE. An empty index label is accepted and
// stays an empty string.
TEST_F(HeaderTest, ValuesAreStored) {
    std::string text = Header();
    text =
        "  <hyperText>  \n<header>\n<version:1>\n<default_color:1e>\n<link_color: 4 5>\n"
        "<SELLINK_COLOR:CF>\n<hilight_color:0a>\n<default_wrap:off>\n<link_borders:ab>\n"
        "<homelabel: home page >\n<INDEXLABEL:>\n<BODY>\n";
    ASSERT_TRUE(Load(text)) << (errors().empty() ? "" : errors()[0]);
    const DocHeader& h = document.header;
    EXPECT_EQ(h.defaultAttr, 0x1E);
    EXPECT_EQ(h.linkAttr, 0x45);
    EXPECT_EQ(h.selLinkAttr, 0xCF);
    EXPECT_EQ(h.highlightAttr, 0x0A);
    EXPECT_EQ(h.defaultWrap, 0);
    EXPECT_EQ(h.linkBorderLeft, 'A');
    EXPECT_EQ(h.linkBorderRight, 'B');
    EXPECT_STREQ(h.homeLabel, "HOMEPAGE");
    EXPECT_STREQ(h.indexLabel, "");
    EXPECT_EQ(document.lineCount, 0);  // an empty body
    EXPECT_EQ(document.displayCount, 0);
}

TEST_F(HeaderTest, BordersMayBeRoundBracketsOrTheClosingAngle) {
    ASSERT_TRUE(Load(Header(9, "<LINK_BORDERS:()>")));
    EXPECT_EQ(document.header.linkBorderLeft, '(');
    EXPECT_EQ(document.header.linkBorderRight, ')');
    // Borders go by position, two characters and then the closing bracket, so an angle bracket can
    // itself be a border. After a version or a home label the same extra bracket is an error.
    ASSERT_TRUE(Load(Header(9, "<LINK_BORDERS:<>>")));
    EXPECT_EQ(document.header.linkBorderLeft, '<');
    EXPECT_EQ(document.header.linkBorderRight, '>');
    EXPECT_EQ(document.header.defaultWrap, 1);
}

TEST_F(HeaderTest, ModeNeedsTheTagAndSixLines) {
    const std::string six =
        " <hypertext > \n<HEADER>\n<VERSION:1>\n<DEFAULT_COLOR:07>\n"
        "<LINK_COLOR:05>\n<SELLINK_COLOR:0D>\n";
    // Six lines: hypertext, and the missing seventh line fails its check.
    EXPECT_FALSE(Load(six));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], "'<HILIGHT_COLOR:xx>' expected on line #7..");
    // Five lines: plain text, shown as written.
    std::string five = six.substr(0, six.rfind("<SELLINK"));
    // The cut falls where line six starts, so line five keeps its line feed and exactly five lines
    // remain.
    ASSERT_TRUE(Load(five));
    EXPECT_EQ(document.isHypertext, 0);
    EXPECT_EQ(document.lineCount, 5);
    EXPECT_EQ(LineText(0), " <hypertext > ");
    // The first line's text ends at a NUL, as every line's does.
    std::string withNul = Header();
    // The explicit length 5 is needed because the literal begins with a NUL and would otherwise
    // make an empty string. Line one becomes the tag, a NUL and `junk`, and must still be
    // recognised.
    withNul.insert(withNul.find('\n'), std::string("\0junk", 5));
    ASSERT_TRUE(Load(withNul + "text\n"));
    EXPECT_EQ(document.isHypertext, 1);
    EXPECT_EQ(LineText(0), "text");
}

TEST_F(HeaderTest, FileEndingAfterLineEightMissesTheBorders) {
    std::string text = Header();
    size_t cut = 0;
    // Each round moves `cut` just past the next line feed, so after eight rounds it is the offset
    // where line nine starts. With fewer line feeds, npos + 1 would wrap to 0 and the search would
    // start over.
    for (int i = 0; i < 8; i++)
        cut = text.find('\n', cut) + 1;
    // Eight lines are enough for hypertext mode, so the missing line nine gets the same message as
    // a malformed one.
    EXPECT_FALSE(Load(text.substr(0, cut)));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], "'<LINK_BORDERS:xx>' expected on line #9..");
    ExpectEmptyDocument();
}

}  // namespace
