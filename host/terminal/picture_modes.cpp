// Pictures shown in pixels where the terminal can (host/pictures): at
// start-up the terminal is asked, within PROBE_TIMEOUT_MS, whether it
// speaks the kitty graphics protocol or sixel and how big its cells are;
// keys typed meanwhile are kept. In pixels, the picture's cells are drawn
// blank and the image is sent over them (the picture mode's text is in its
// pixels); a kitty image is deleted when the picture mode ends and, through
// the undo stack, on every way out; a sixel picture is wiped by a full
// redraw. Inside tmux or screen every graphics sequence is wrapped for the
// multiplexer to pass on (PassThrough), a picture with the terminal's
// cursor saved and restored around it (ESC 7, ESC 8), so the multiplexer's
// idea of where the cursor is stays true.
#include <poll.h>

#include <algorithm>
#include <cstdlib>

#include "host/terminal/state.h"

namespace host {

namespace {

const char* const CURSOR_SAVE =
    "\x1b"
    "7";
const char* const CURSOR_RESTORE =
    "\x1b"
    "8";

}  // namespace

// A picture frame in pixels: blanks its cells in *want and sets *after to
// the image to send over them. Any other frame: *want stays, and *before
// deletes a kitty image still shown.
void DrawPixelPicture(const FrameCopy& frame, TermLayout* want, std::string* before,
                      std::string* after) {
    PicturePlacement place;
    // A layout without a picture (a terminal too small) is drawn as cells.
    bool pixels = tty.pictures != PICTURES_BLOCKS && frame.kind == FRAME_PICTURE &&
                  want->pictureWidth > 0 &&
                  PlacePicture(tty.termColumns, tty.termRows, tty.cellWidth, tty.cellHeight,
                               tty.pictures == PICTURES_SIXEL, &place);
    if (!pixels) {
        if (tty.kittyShown) {
            *before = PassThrough(KittyDelete(KITTY_IMAGE_ID), tty.passthrough);
            tty.kittyShown = false;
        }
        if (tty.sixelShown) {
            tty.shownLayout = TermLayout();  // a full redraw wipes it
            tty.sixelShown = false;
        }
        return;
    }
    TermCell blank;
    blank.fg = TextColourRgb(7);
    std::fill(want->cells.begin(), want->cells.end(), blank);
    want->cursorVisible = false;
    if (tty.pictures == PICTURES_KITTY) {
        *after = KittyPicture(frame.pixels.data(), frame.palette.data(), place, KITTY_IMAGE_ID);
        tty.kittyShown = !after->empty();
    } else {
        *after = SixelPicture(frame.pixels.data(), frame.palette.data(), place);
        tty.sixelShown = !after->empty();
    }
    // The picture's cursor move goes to the terminal outside with it: the
    // multiplexer does not move that cursor for a sequence it passes on.
    if (tty.passthrough != PASSTHROUGH_NONE && !after->empty()) {
        *after = PassThrough(CURSOR_SAVE + *after + CURSOR_RESTORE, tty.passthrough);
    }
}

// Asks the terminal what it shows (see tty.pictures.h) and chooses; keys typed
// meanwhile are queued.
void ChoosePictureProtocol(Pictures asked) {
    const char* term = std::getenv("TERM");
    const char* tmux = std::getenv("TMUX");
    const char* sty = std::getenv("STY");
    StartPictureProbe(&tty.probe, HostNowMs());
    tty.probeSent = ShouldProbePictures(asked, term, tmux, sty);
    tty.passthrough = MultiplexerPassthrough(tmux, sty);
    if (tty.probeSent) {
        WriteAll(PictureProbeQueries(tty.passthrough));
        std::vector<std::string> keys;
        while (!tty.probe.done) {
            pollfd in = {STDIN_FILENO, POLLIN, 0};
            int wait = PictureProbeWaitMs(tty.probe, HostNowMs());
            if (poll(&in, 1, wait) > 0 && (in.revents & POLLIN)) {
                if (!ReadInput(&keys)) {
                    break;
                }
            } else {
                TimeOutInput(&keys);
            }
        }
        tty.keyQueue.insert(tty.keyQueue.end(), keys.begin(), keys.end());
    }
    tty.probe.done = true;
    tty.pictures = ChoosePictures(asked, InsideMultiplexer(term, tmux, sty), tty.probe);
    if (tty.pixelWidth < tty.termColumns || tty.pixelHeight < tty.termRows) {
        PictureCellSize(tty.termColumns, tty.termRows, 0, 0, tty.probe, &tty.cellWidth,
                        &tty.cellHeight);
    }
    if (tty.pictures == PICTURES_KITTY) {
        Change("", PassThrough(KittyDelete(KITTY_IMAGE_ID), tty.passthrough));
    }
}

}  // namespace host
