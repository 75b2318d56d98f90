// The terminal's size in cells and, where the window size ioctl gives
// them, in pixels; a resize redraws everything.
#include <sys/ioctl.h>

#include "host/terminal/state.h"

namespace host {

void QuerySize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        tty.termColumns = size.ws_col;
        tty.termRows = size.ws_row;
        tty.pixelWidth = size.ws_xpixel;
        tty.pixelHeight = size.ws_ypixel;
        if (tty.pixelWidth >= tty.termColumns && tty.pixelHeight >= tty.termRows) {
            tty.cellWidth = tty.pixelWidth / tty.termColumns;
            tty.cellHeight = tty.pixelHeight / tty.termRows;
        }
    }
}

void FollowResize() {
    QuerySize();
    // Drawn whole, after whatever is still on its way.
    tty.shownLayout = TermLayout();
    Redraw();
}

int TerminalRows() {
    QuerySize();
    return tty.termRows;
}

int TerminalColumns() {
    QuerySize();
    return tty.termColumns;
}

}  // namespace host
