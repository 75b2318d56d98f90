// The terminal's key bytes: every named key in each terminal's encoding,
// mouse reports, the Esc timeout and sequences split across reads.
#include "host/terminal/decoder.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/host/key_texts.h"

using namespace host;

namespace {

std::string Escaped(std::string_view bytes) {
    std::string out;
    char buf[8];
    for (unsigned char c : bytes) {
        if (c == 0x1B) {
            out += "ESC";
        } else if (c < 0x20 || c >= 0x7F) {
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// All input arrives at once, then time passes.
std::string DecodeAll(std::string_view input) {
    TerminalDecoder decoder;
    std::vector<std::string> keys;
    DecodeTerminalInput(&decoder, input, 1000, &keys);
    DecodeTerminalInput(&decoder, "", 1000 + ESC_TIMEOUT_MS, &keys);
    EXPECT_TRUE(decoder.pending.empty()) << Escaped(input);
    return Show(keys);
}

TEST(TerminalKeys, EveryNamedKeyInXtermTmuxRxvtAndConsoleEncodings) {
    struct Case {
        const char* input;
        const char* keys;
    };
    const Case cases[] = {
        // arrows, normal and application cursor mode
        {"\x1b[A", "0,72"},
        {"\x1b[B", "0,80"},
        {"\x1b[D", "0,75"},
        {"\x1b[C", "0,77"},
        {"\x1bOA", "0,72"},
        {"\x1bOB", "0,80"},
        {"\x1bOD", "0,75"},
        {"\x1bOC", "0,77"},
        // Home/End: xterm, xterm application mode, tmux/screen, rxvt
        {"\x1b[H", "0,71"},
        {"\x1b[F", "0,79"},
        {"\x1bOH", "0,71"},
        {"\x1bOF", "0,79"},
        {"\x1b[1~", "0,71"},
        {"\x1b[4~", "0,79"},
        {"\x1b[7~", "0,71"},
        {"\x1b[8~", "0,79"},
        // editing block
        {"\x1b[5~", "0,73"},
        {"\x1b[6~", "0,81"},
        {"\x1b[2~", "0,82"},
        {"\x1b[3~", "0,83"},
        // F1-F4: xterm SS3, old xterm/rxvt tilde, Linux console
        {"\x1bOP", "0,59"},
        {"\x1bOQ", "0,60"},
        {"\x1bOR", "0,61"},
        {"\x1bOS", "0,62"},
        {"\x1b[11~", "0,59"},
        {"\x1b[12~", "0,60"},
        {"\x1b[13~", "0,61"},
        {"\x1b[14~", "0,62"},
        {"\x1b[[A", "0,59"},
        {"\x1b[[E", "0,63"},
        // F5-F12
        {"\x1b[15~", "0,63"},
        {"\x1b[17~", "0,64"},
        {"\x1b[18~", "0,65"},
        {"\x1b[19~", "0,66"},
        {"\x1b[20~", "0,67"},
        {"\x1b[21~", "0,68"},
        {"\x1b[23~", "0,133"},
        {"\x1b[24~", "0,134"},
        // modified keys
        {"\x1b[1;5D", "0,115"},
        {"\x1b[1;5C", "0,116"},
        {"\x1bOd", "0,115"},
        {"\x1bOc", "0,116"},
        {"\x1b[1;5H", "0,119"},
        {"\x1b[1;5F", "0,117"},
        {"\x1b[5;5~", "0,132"},
        {"\x1b[6;5~", "0,118"},
        {"\x1b[1;2P", "0,84"},
        {"\x1b[1;5P", "0,94"},
        {"\x1b[1;3P", "0,104"},
        {"\x1b[15;2~", "0,88"},
        {"\x1b[1;3A", "0,152"},
        {"\x1b[Z", "0,15"},
        {"\x1b[2^", "0,146"},
        // Alt+key as ESC prefix
        {"\x1bx", "0,45"},
        {"\x1bX", "0,45"},
        {"\x1bq", "0,16"},
        {"\x1bm", "0,50"},
        {"\x1b"
         "1",
         "0,120"},
        {"\x1b[", "0,26"},
        {"\x1bO", "0,24"},
        // Esc and then a key that makes no Alt chord, sent in one go (a fast
        // typist, tmux send-keys): both keys, the Esc not lost
        {"\x1b\r", "27 13"},
        {"\x1b\n", "27 13"},
        {"\x1b\t", "27 9"},
        {"\x1b\x7f", "27 8"},
        {"\x1b\x08", "27 8"},
        {"\x1b\x1b", "27 27"},
        {"\x1b\x1b\r", "27 27 13"},
        {"\x1b ", "27 32"},
        {"\x1b!", "27 33"},
        {"\x1b\x03", "27 3"},
        {"\x1b\xC3\xA4", "27 132"},
        {"\x1b\x1b[A", "27 0,72"},
        {"\x1b\rx\x1bx", "27 13 120 0,45"},
        // plain bytes
        {"\r", "13"},
        {"\n", "13"},
        {"\t", "9"},
        {"\x7f", "8"},
        {"\x08", "8"},
        {"\x1b", "27"},
        {"a", "97"},
        {"Z", "90"},
        {" ", "32"},
        {"\x01", "1"},
        // keypad in application mode
        {"\x1bOM", "13"},
        {"\x1bOp", "48"},
        {"\x1bOy", "57"},
        {"\x1bOk", "43"},
        // UTF-8 typed text mapped to CP437
        {"ä", "132"},
        {"ö", "148"},
        {"Ä", "142"},
        {"Ö", "153"},
        {"å", "134"},
        {"Å", "143"},
        {"é", "130"},
        {"€", ""},
        {"Bä", "66 132"},
        // reports, mouse and focus events are no keys
        {"\x1b[?1;2c", ""},
        {"\x1b[I", ""},
        // sequences back to back
        {"\x1b[A\x1b[B", "0,72 0,80"},
        {"x\x1b[3~y", "120 0,83 121"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeAll(c.input), c.keys) << "input " << Escaped(c.input);
    }
    EXPECT_EQ(DecodeAll(std::string_view("\0", 1)), "0,3");
}

// SGR mouse reports (mode 1006): the press of the left button and the wheel
// become mouse key texts with the cell from 0; everything else is dropped
// whole, leaving no stray bytes behind.
TEST(TerminalKeys, SgrMouseReports) {
    const std::string click = std::to_string(SCAN_MOUSE) + ",1";
    const std::string up = std::to_string(SCAN_MOUSE) + ",2";
    const std::string down = std::to_string(SCAN_MOUSE) + ",3";
    struct Case {
        const char* input;
        std::string keys;
    } cases[] = {
        {"\x1b[<0;3;4M", "0," + click + ",2,3"},
        {"\x1b[<0;1;1M", "0," + click + ",0,0"},
        {"\x1b[<0;300;60M", "0," + click + ",255,59"},  // beyond a byte: the last column
        {"\x1b[<16;10;5M", "0," + click + ",9,4"},      // with Ctrl: still a click
        {"\x1b[<0;3;4m", ""},                           // the release
        {"\x1b[<2;3;4M", ""},                           // the right button
        {"\x1b[<1;3;4M", ""},                           // the middle button
        {"\x1b[<32;3;4M", ""},                          // motion with the button held
        {"\x1b[<35;3;4M", ""},                          // motion without one
        {"\x1b[<64;12;20M", "0," + up + ",11,19"},
        {"\x1b[<65;12;20M", "0," + down + ",11,19"},
        {"\x1b[<66;12;20M", ""},  // the wheel tilted sideways
        {"\x1b[<0;3M", ""},       // a report short of its row
        {"\x1b[<0;3;4Mq\x1b[<0;3;4m\x1b[A", "0," + click + ",2,3 113 0,72"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeAll(c.input), c.keys) << "input " << Escaped(c.input);
    }
    // A report split between two reads is joined.
    TerminalDecoder decoder;
    std::vector<std::string> keys;
    DecodeTerminalInput(&decoder, "\x1b[<64;5", 1000, &keys);
    DecodeTerminalInput(&decoder, ";6M", 1001, &keys);
    EXPECT_EQ(Show(keys), "0," + up + ",4,5");
}

TEST(TerminalKeys, LoneEscWaitsOnlyTheTimeout) {
    TerminalDecoder decoder;
    std::vector<std::string> keys;
    DecodeTerminalInput(&decoder, "\x1b", 100, &keys);
    EXPECT_EQ(Show(keys), "");
    EXPECT_EQ(TerminalDecoderWaitMs(decoder, 100), ESC_TIMEOUT_MS);
    EXPECT_EQ(TerminalDecoderWaitMs(decoder, 110), ESC_TIMEOUT_MS - 10);
    EXPECT_LE(ESC_TIMEOUT_MS, 50);
    DecodeTerminalInput(&decoder, "", 100 + ESC_TIMEOUT_MS - 1, &keys);
    EXPECT_EQ(Show(keys), "");
    DecodeTerminalInput(&decoder, "", 100 + ESC_TIMEOUT_MS, &keys);
    EXPECT_EQ(Show(keys), "27");
    EXPECT_EQ(TerminalDecoderWaitMs(decoder, 200), -1);
}

TEST(TerminalKeys, SequenceSplitAcrossReadsIsJoined) {
    TerminalDecoder decoder;
    std::vector<std::string> keys;
    DecodeTerminalInput(&decoder, "\x1b[1;", 100, &keys);
    DecodeTerminalInput(&decoder, "5", 105, &keys);
    DecodeTerminalInput(&decoder, "D\xC3", 110, &keys);
    DecodeTerminalInput(&decoder, "\xA4", 112, &keys);
    EXPECT_EQ(Show(keys), "0,115 132");
    EXPECT_TRUE(decoder.pending.empty());
}

TEST(TerminalKeys, EscThenLateKeysAreTwoKeys) {
    // Esc pressed, then "[A" typed by hand well after the timeout.
    TerminalDecoder decoder;
    std::vector<std::string> keys;
    DecodeTerminalInput(&decoder, "\x1b", 100, &keys);
    DecodeTerminalInput(&decoder, "x", 400, &keys);
    EXPECT_EQ(Show(keys), "27 120");
    keys.clear();
    DecodeTerminalInput(&decoder, "\x1b[", 500, &keys);
    DecodeTerminalInput(&decoder, "", 500 + ESC_TIMEOUT_MS, &keys);
    EXPECT_EQ(Show(keys), "0,26");  // Alt+[
    keys.clear();
    DecodeTerminalInput(&decoder, "\x1b[1;5", 600, &keys);  // cut off: dropped
    DecodeTerminalInput(&decoder, "", 600 + ESC_TIMEOUT_MS, &keys);
    DecodeTerminalInput(&decoder, "q", 700, &keys);
    EXPECT_EQ(Show(keys), "113");
}

}  // namespace
