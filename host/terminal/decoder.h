// The terminal's input bytes -> DOS key text (host/keys.h), as a pure
// function with the time passed in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/keys.h"

namespace host {

// ESC_TIMEOUT_MS (host/keys.h) tells a lone Esc from a sequence.

// Bytes of an unfinished sequence, kept between reads.
struct TerminalDecoder {
    std::string pending;
    int64_t pendingSinceMs = 0;
};

// Decodes raw terminal input (xterm, tmux, rxvt and Linux console
// encodings; UTF-8 text; SGR mouse reports, mode 1006: a press of the left
// button and the wheel, other buttons, releases and motion dropped) that arrived at nowMs into DOS
// key texts, appended to *keys. Call it with empty input when TerminalDecoderWaitMs says so, to let
// a lone Esc out.
void DecodeTerminalInput(TerminalDecoder* decoder, std::string_view input, int64_t nowMs,
                         std::vector<std::string>* keys);
// How long from nowMs until the pending bytes must be given up on (0: now),
// or -1 when nothing is pending.
int TerminalDecoderWaitMs(const TerminalDecoder& decoder, int64_t nowMs);

}  // namespace host
