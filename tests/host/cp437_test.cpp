/*
 * Checks the conversions between code page 437 and Unicode in both directions. The tests start
 * from the table kCp437ToUnicode and its reverse lookup and go on to whole strings, the
 * compile-time literal and the encoding of single code points. A wrong table entry can therefore
 * fail the string tests too, and the table tests point to it most directly. Byte strings are
 * mostly compared as Hex text, which keeps failures readable.
 */
#include "host/cp437.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace host;

namespace {

// The loop variable is unsigned because a negative char would be widened with its sign: 0x84 must
// give "84 ", not eight digits. The buffer holds two digits, the space and the closing NUL.
std::string Hex(std::string_view bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

TEST(Cp437, EveryByteRoundTripsThroughUnicode) {
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(UnicodeToCp437(kCp437ToUnicode[b]), b) << "byte " << b;
    }
}

TEST(Cp437, CodePointsAreDistinctAndNeverControlsExceptNul) {
    // Byte 0 is left out here because it maps to U+0000, itself a control, but the inner loop
    // still compares against it. Byte 0xFF, at U+00A0, lies just past the excluded range.
    for (int b = 1; b < 256; ++b) {
        char32_t cp = kCp437ToUnicode[b];
        EXPECT_FALSE(cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) << "byte " << b;
        for (int other = 0; other < b; ++other) {
            EXPECT_NE(kCp437ToUnicode[other], cp) << b << " and " << other;
        }
    }
}

TEST(Cp437, SpotValues) {
    struct Case {
        int byte;
        char32_t cp;
    };
    const Case cases[] = {
        {0x00, 0x0000}, {0x01, 0x263A}, {0x02, 0x263B}, {0x03, 0x2665}, {0x07, 0x2022},
        {0x0A, 0x25D9}, {0x0D, 0x266A}, {0x10, 0x25BA}, {0x18, 0x2191}, {0x1B, 0x2190},
        {0x1F, 0x25BC}, {0x20, 0x0020}, {0x41, 0x0041}, {0x7E, 0x007E}, {0x7F, 0x2302},
        {0x84, 0x00E4}, {0x94, 0x00F6}, {0x8E, 0x00C4}, {0x99, 0x00D6}, {0x86, 0x00E5},
        {0x8F, 0x00C5}, {0xB0, 0x2591}, {0xB3, 0x2502}, {0xC4, 0x2500}, {0xC9, 0x2554},
        {0xCD, 0x2550}, {0xDA, 0x250C}, {0xDB, 0x2588}, {0xDF, 0x2580}, {0xE1, 0x00DF},
        {0xE6, 0x00B5}, {0xFA, 0x00B7}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kCp437ToUnicode[c.byte], c.cp) << "byte " << c.byte;
    }
}

TEST(Cp437, ReverseLookupOfAsciiAliasesAndMissing) {
    // Aliases work in one direction only: a line feed gives 0x0A, although that byte's own glyph
    // is U+25D9, and beta gives 0xE1, which converts back to sharp s.
    EXPECT_EQ(UnicodeToCp437(U'\n'), 0x0A);
    EXPECT_EQ(UnicodeToCp437(0x7F), 0x7F);
    EXPECT_EQ(UnicodeToCp437(0x03B2), 0xE1);  // beta typed for sharp s
    EXPECT_EQ(UnicodeToCp437(0x20AC), -1);    // euro sign
    EXPECT_EQ(UnicodeToCp437(0x00C0), -1);    // A grave
    EXPECT_EQ(UnicodeToCp437(0x1F600), -1);
}

TEST(Cp437, Utf8Conversions) {
    EXPECT_EQ(Hex(Utf8ToCp437("Käyttäjä Öljy ┌─┐█")),
              Hex("K\x84ytt\x84j\x84 \x99ljy \xDA\xC4\xBF\xDB"));
    // A well-formed character without a CP437 byte gives one question mark, though the euro sign
    // is three bytes long. Malformed input gives one for each bad byte, as the overlong and
    // surrogate cases show.
    EXPECT_EQ(Hex(Utf8ToCp437("€ x")), Hex("? x"));
    EXPECT_EQ(Hex(Utf8ToCp437("\xC3")), Hex("?"));            // cut off
    EXPECT_EQ(Hex(Utf8ToCp437("\xC0\xA4")), Hex("??"));       // overlong
    EXPECT_EQ(Hex(Utf8ToCp437("\xED\xA0\x80")), Hex("???"));  // surrogate
    EXPECT_EQ(Cp437ToUtf8("\x84\x94\x01\x7F"), "äö☺⌂");
    // The explicit length keeps the leading NUL, which comes out as a space.
    EXPECT_EQ(Cp437ToUtf8(std::string_view("\0A", 2)), " A");
}

// Literals are converted by the compiler.
static_assert("Käyttäjä ╔═╗"_cp437 == "K\x84ytt\x84j\x84 \xC9\xCD\xBB");
static_assert(""_cp437.empty());

TEST(Cp437, LiteralsMatchTheRunTimeConversion) {
    EXPECT_EQ(Hex("Pääjohtajan nimi: Öljy ║█ ☺⌂ ß"_cp437),
              Hex(Utf8ToCp437("Pääjohtajan nimi: Öljy ║█ ☺⌂ ß")));
    // Static storage: the same text from two places is one array.
    EXPECT_EQ("äö"_cp437.data(), "äö"_cp437.data());
}

TEST(Cp437, GlyphsRoundTripThroughUtf8AndHoldNoControlByte) {
    // Byte 0 can't make the round trip, since its space would come back as 0x20; it is checked by
    // itself at the end.
    for (int b = 1; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        std::string utf8 = Cp437ToUtf8(one);
        for (unsigned char c : utf8) {
            EXPECT_FALSE(c < 0x20 || c == 0x7F) << "byte " << b;
        }
        EXPECT_EQ(Hex(Utf8ToCp437(utf8)), Hex(one)) << "byte " << b;
        EXPECT_EQ(utf8, Cp437GlyphUtf8(static_cast<uint8_t>(b)));
    }
    EXPECT_STREQ(Cp437GlyphUtf8(0), " ");
}

TEST(Cp437, CodePointToUtf8Lengths) {
    EXPECT_EQ(CodePointToUtf8(U'A'), "A");
    // 0xE4 is 11 100100 in binary: the upper bits go into 0xC3 and the lower six into 0xA4.
    EXPECT_EQ(CodePointToUtf8(0xE4), "\xC3\xA4");
    EXPECT_EQ(CodePointToUtf8(0x2554), "\xE2\x95\x94");
    EXPECT_EQ(CodePointToUtf8(0x1F600), "\xF0\x9F\x98\x80");
}

}  // namespace
