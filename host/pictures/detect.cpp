// Asking the terminal what it shows, choosing and placing pictures. See
// pictures.h.
#include "host/pictures/pictures.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/keys.h"
#include "host/render.h"

namespace host {

namespace {

const char ESC = '\x1b';
const char* const KITTY_QUERY = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
const std::string_view KITTY_QUERY_ID = "i=31";
const char* const CELL_SIZE_QUERY = "\x1b[16t";
const char* const AREA_SIZE_QUERY = "\x1b[14t";
const char* const DA1_QUERY = "\x1b[c";
// The answer to CSI 16 t starts with 6, to CSI 14 t with 4.
const int CELL_SIZE_REPORT = 6;
const int AREA_SIZE_REPORT = 4;
const int DA1_SIXEL = 4;
// An answer longer than this is not one of ours.
const size_t MAX_ANSWER = 256;

// SCAN_INCOMPLETE means the bytes so far fit an answer but stop before its end, so the caller has
// to hold them back; SCAN_NOT_ANSWER means no further byte could turn them into one.
enum Scan { SCAN_NOT_ANSWER, SCAN_INCOMPLETE, SCAN_ANSWER };

// The numbers of a parameter string "62;4;22"; an empty one counts as 0.
std::vector<int> Numbers(std::string_view params) {
    // Starting with one zero means the list is never empty, so a caller may skip the first element
    // without checking.
    std::vector<int> numbers(1, 0);
    for (char c : params) {
        if (c == ';') {
            numbers.push_back(0);
        } else {
            // The cap is applied after every digit, so a long run of digits stays at 1048576 and
            // the next multiplication by ten cannot overflow an int.
            numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 1 << 20);
        }
    }
    return numbers;
}

// Stores one complete answer in the probe. It does no length checks of its own: the fixed offsets
// below hold only for text that ScanAnswer accepted with SCAN_ANSWER.
void TakeAnswer(PictureProbe* probe, std::string_view answer) {
    if (answer[1] == '_') {
        // ESC _ G keys ; message ESC backslash
        std::string_view body = answer.substr(3, answer.size() - 5);
        size_t semicolon = body.find(';');
        std::string_view keys = body.substr(0, semicolon);
        std::string_view message =
            semicolon == std::string_view::npos ? "" : body.substr(semicolon + 1);
        // The id ties the answer to our query. Any message other than exactly "OK", a missing one
        // included, records that the terminal answered but leaves kitty false.
        if (keys.find(KITTY_QUERY_ID) != std::string_view::npos) {
            probe->kittyAnswered = true;
            probe->kitty = message == "OK";
        }
        return;
    }
    std::string_view params = answer.substr(2, answer.size() - 3);
    if (answer.back() == 'c') {
        // Drops the '?' that ScanAnswer required of this form, so that only digits and semicolons
        // reach Numbers.
        std::vector<int> numbers = Numbers(params.substr(1));
        probe->da1Answered = true;
        // The first number is the terminal's class, the attributes follow.
        probe->sixel = std::find(numbers.begin() + 1, numbers.end(), DA1_SIXEL) != numbers.end();
        // Ends the wait before the deadline. Answers read after this one are still cut out of the
        // input but no longer stored.
        probe->done = true;
        return;
    }
    std::vector<int> numbers = Numbers(params);
    // Height comes before width: "6;16;8" gives cells 8 wide and 16 high. A report with a zero
    // side is dropped, leaving the earlier values.
    if (numbers.size() == 3 && numbers[1] > 0 && numbers[2] > 0) {
        if (numbers[0] == CELL_SIZE_REPORT) {
            probe->cellHeight = numbers[1];
            probe->cellWidth = numbers[2];
        } else if (numbers[0] == AREA_SIZE_REPORT) {
            probe->areaHeight = numbers[1];
            probe->areaWidth = numbers[2];
        }
    }
}

// Whether text (starting with ESC) is one of the answers, or may become one.
Scan ScanAnswer(std::string_view text, size_t* length) {
    // A lone ESC may be the Esc key or the first byte of an answer, and only more bytes or the
    // timeout in DecodeProbeInput can tell.
    if (text.size() < 2) {
        return SCAN_INCOMPLETE;
    }
    if (text[1] == '_') {
        // ESC _ G ... ESC backslash
        if (text.size() < 3) {
            return SCAN_INCOMPLETE;
        }
        if (text[2] != 'G') {
            return SCAN_NOT_ANSWER;
        }
        size_t end = text.find("\x1b\\", 3);
        if (end == std::string_view::npos) {
            // Without this limit an ESC _ G that is never closed would keep swallowing what
            // follows for as long as new bytes arrived in time.
            return text.size() > MAX_ANSWER ? SCAN_NOT_ANSWER : SCAN_INCOMPLETE;
        }
        *length = end + 2;
        return *length > MAX_ANSWER ? SCAN_NOT_ANSWER : SCAN_ANSWER;
    }
    if (text[1] != '[') {
        return SCAN_NOT_ANSWER;
    }
    // ESC [ ? digits ; ... c   or   ESC [ digits ; digits ; digits t
    size_t i = 2;
    // The '?' decides which final byte is accepted: 'c' with it, 't' without it.
    bool da1 = i < text.size() && text[i] == '?';
    if (da1) {
        ++i;
    }
    for (; i < text.size(); ++i) {
        char c = text[i];
        if ((c >= '0' && c <= '9') || c == ';') {
            if (i >= MAX_ANSWER) {
                return SCAN_NOT_ANSWER;
            }
            continue;
        }
        // A size report needs at least one parameter byte, hence i > 2; a bare ESC [ t goes back
        // to the user. Another final byte, such as the A of an arrow key's ESC [ A, is turned down
        // at once, so such keys are not delayed.
        if ((da1 && c == 'c') || (!da1 && c == 't' && i > 2)) {
            *length = i + 1;
            return SCAN_ANSWER;
        }
        return SCAN_NOT_ANSWER;
    }
    return SCAN_INCOMPLETE;
}

}  // namespace

std::string PictureProbeQueries(Passthrough how) {
    // DA1 has to stay last: its answer marks the probe done, and a size or kitty answer arriving
    // behind it would be discarded.
    return PassThrough(KITTY_QUERY, how) + CELL_SIZE_QUERY + AREA_SIZE_QUERY + DA1_QUERY;
}

// The whole probe is reset, so answers and held bytes from an earlier round are lost.
void StartPictureProbe(PictureProbe* probe, int64_t nowMs) {
    *probe = PictureProbe();
    probe->deadlineMs = nowMs + PROBE_TIMEOUT_MS;
}

// Joins the bytes held from the last call with the new input and walks from ESC to ESC. Text
// between them goes to keys, complete answers go to TakeAnswer, and an unfinished one is held
// again. An answer split over two reads, "ESC [ 6 ; 1" and then "6 ; 8 t", is thus recognised once
// the second part arrives.
void DecodeProbeInput(PictureProbe* probe, std::string_view input, int64_t nowMs,
                      std::string* keys) {
    // Answers after the deadline are still taken out but change nothing.
    if (!probe->done && nowMs >= probe->deadlineMs) {
        probe->done = true;
    }
    bool hadPending = !probe->pending.empty();
    std::string text = probe->pending;
    text.append(input);
    probe->pending.clear();
    size_t i = 0;
    while (i < text.size()) {
        size_t escape = text.find(ESC, i);
        if (escape == std::string::npos) {
            keys->append(text, i, std::string::npos);
            break;
        }
        keys->append(text, i, escape - i);
        i = escape;
        size_t length = 0;
        Scan scan = ScanAnswer(std::string_view(text).substr(i), &length);
        if (scan == SCAN_ANSWER) {
            // Checked per answer, because a DA1 answer earlier in the same input may have just
            // ended the probe.
            if (!probe->done) {
                TakeAnswer(probe, std::string_view(text).substr(i, length));
            }
            i += length;
            continue;
        }
        // Bytes held from the last call started then, new ones now.
        int64_t since = hadPending && i == 0 ? probe->pendingSinceMs : nowMs;
        // Held bytes keep their first arrival time, so more input cannot extend the wait. Once
        // ESC_TIMEOUT_MS has passed they are released, which is how a plain Esc key press gets
        // through, on a call with empty input if nothing else was typed.
        if (scan == SCAN_INCOMPLETE && nowMs - since < ESC_TIMEOUT_MS) {
            probe->pending = text.substr(i);
            probe->pendingSinceMs = since;
            break;
        } else {
            // Not an answer (or one that never finished): the user's bytes.
            keys->push_back(ESC);
            // Only the ESC is given up and the scan resumes at the next byte, so in ESC ESC [ ? 62
            // c the first ESC becomes a key and the rest is still found as an answer.
            ++i;
        }
    }
    if (!probe->done && nowMs >= probe->deadlineMs) {
        probe->done = true;
    }
}

// The nearer of two times: the probe's deadline while it is not done, and the release of held
// bytes. With 40 ms to the deadline and 5 ms left for a held ESC the result is 5. Held bytes count
// after the probe is done too, or a late Esc key would stay stuck.
int PictureProbeWaitMs(const PictureProbe& probe, int64_t nowMs) {
    int64_t wait = -1;
    if (!probe.done) {
        wait = std::max<int64_t>(probe.deadlineMs - nowMs, 0);
    }
    if (!probe.pending.empty()) {
        int64_t left = std::max<int64_t>(probe.pendingSinceMs + ESC_TIMEOUT_MS - nowMs, 0);
        wait = wait < 0 ? left : std::min(wait, left);
    }
    return static_cast<int>(wait);
}

bool InsideMultiplexer(const char* term, const char* tmux, const char* sty) {
    // A variable that is set but empty counts as not set.
    auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
    return set(tmux) || set(sty) ||
           (term != nullptr &&
            (std::strncmp(term, "screen", 6) == 0 || std::strncmp(term, "tmux", 4) == 0));
}

Passthrough MultiplexerPassthrough(const char* tmux, const char* sty) {
    // tmux wins when both variables are set.
    if (tmux != nullptr && *tmux != '\0') {
        return PASSTHROUGH_TMUX;
    }
    return sty != nullptr && *sty != '\0' ? PASSTHROUGH_SCREEN : PASSTHROUGH_NONE;
}

std::string PassThrough(std::string_view bytes, Passthrough how) {
    if (how == PASSTHROUGH_NONE) {
        return std::string(bytes);
    }
    std::string out;
    if (how == PASSTHROUGH_TMUX) {
        // A sequence at a time, up to and with its ST.
        size_t at = 0;
        while (at < bytes.size()) {
            size_t end = bytes.find("\x1b\\", at);
            end = end == std::string_view::npos ? bytes.size() : end + 2;
            out += "\x1bPtmux;";
            for (char c : bytes.substr(at, end - at)) {
                if (c == ESC) {
                    out += ESC;
                }
                out += c;
            }
            out += "\x1b\\";
            at = end;
        }
        return out;
    }
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = std::min(at + SCREEN_PIECE, bytes.size());
        // An ST inside the piece would end screen's string: cut after its ESC.
        size_t st = bytes.find("\x1b\\", at);
        // The piece ends with the ST's ESC and the next one begins with its backslash, so "ESC _ G
        // x ESC \" goes out as the pieces "ESC _ G x ESC" and "\". The search then starts past
        // that ESC and finds the following ST.
        if (st != std::string_view::npos && st + 1 <= end) {
            end = st + 1;
        } else if (end < bytes.size() && bytes[end - 1] == ESC && end - 1 > at) {
            end -= 1;  // an ESC stays with the byte after it
        }
        out += "\x1bP";
        out.append(bytes.substr(at, end - at));
        out += "\x1b\\";
        at = end;
    }
    return out;
}

bool ShouldProbePictures(Pictures asked, const char* term, const char* tmux, const char* sty) {
    if (asked == PICTURES_BLOCKS || (term != nullptr && std::strncmp(term, "linux", 5) == 0)) {
        return false;
    }
    // A protocol named by the user is probed even inside a multiplexer; only auto stays silent
    // there.
    return asked != PICTURES_AUTO || !InsideMultiplexer(term, tmux, sty);
}

Pictures ChoosePictures(Pictures asked, bool multiplexer, const PictureProbe& probe) {
    // A named protocol is returned even if the probe found no support for it.
    if (asked != PICTURES_AUTO) {
        return asked;
    }
    if (multiplexer) {
        return PICTURES_BLOCKS;
    }
    if (probe.kitty) {
        return PICTURES_KITTY;
    }
    return probe.sixel ? PICTURES_SIXEL : PICTURES_BLOCKS;
}

void PictureCellSize(int columns, int rows, int ioctlWidth, int ioctlHeight,
                     const PictureProbe& probe, int* cellWidth, int* cellHeight) {
    *cellWidth = DEFAULT_CELL_WIDTH;
    *cellHeight = DEFAULT_CELL_HEIGHT;
    if (columns <= 0 || rows <= 0) {
        return;
    }
    // Requiring at least one pixel per cell keeps the quotients from being 0. Division rounds
    // down, so 80 columns over 805 pixels give 10 and the grid stays within the reported width.
    if (ioctlWidth >= columns && ioctlHeight >= rows) {
        *cellWidth = ioctlWidth / columns;
        *cellHeight = ioctlHeight / rows;
    } else if (probe.cellWidth > 0 && probe.cellHeight > 0) {
        *cellWidth = probe.cellWidth;
        *cellHeight = probe.cellHeight;
    } else if (probe.areaWidth >= columns && probe.areaHeight >= rows) {
        *cellWidth = probe.areaWidth / columns;
        *cellHeight = probe.areaHeight / rows;
    }
}

// Works in pixels first and converts to cells at the end. For 80x24 cells of 8x16 with the last
// row kept free, the area is 640x368 and the picture 490x367. It starts 75 pixels in, which is
// column 9 with an offset of 3, and touches 62 columns and 23 rows.
bool PlacePicture(int columns, int rows, int cellWidth, int cellHeight, bool keepLastRow,
                  PicturePlacement* place) {
    *place = PicturePlacement();
    if (keepLastRow) {
        --rows;
    }
    if (columns <= 0 || rows <= 0 || cellWidth <= 0 || cellHeight <= 0) {
        return false;
    }
    // 64-bit products, since columns times cell width and the aspect multiplication could exceed
    // an int.
    int64_t areaWidth = static_cast<int64_t>(columns) * cellWidth;
    int64_t areaHeight = static_cast<int64_t>(rows) * cellHeight;
    int64_t width = std::min(areaWidth, areaHeight * ASPECT_WIDTH / ASPECT_HEIGHT);
    // Height is derived from the width already rounded down, so it may end a pixel short of the
    // area, as 367 of 368.
    int64_t height = std::min(areaHeight, width * ASPECT_HEIGHT / ASPECT_WIDTH);
    if (width <= 0 || height <= 0) {
        return false;
    }
    int64_t left = (areaWidth - width) / 2;
    int64_t top = (areaHeight - height) / 2;
    place->column = static_cast<int>(left / cellWidth);
    place->row = static_cast<int>(top / cellHeight);
    place->xOffset = static_cast<int>(left % cellWidth);
    place->yOffset = static_cast<int>(top % cellHeight);
    place->width = static_cast<int>(width);
    place->height = static_cast<int>(height);
    // The right edge is rounded up to a whole cell before the first column is subtracted, so
    // partly covered cells at both ends are counted.
    place->cellColumns =
        static_cast<int>((left + width + cellWidth - 1) / cellWidth) - place->column;
    place->cellRows = static_cast<int>((top + height + cellHeight - 1) / cellHeight) - place->row;
    return true;
}

// out must hold width * height bytes; its rows follow each other without padding.
void ScalePicture(const uint8_t* pixels, int width, int height, uint8_t* out) {
    std::vector<int> sourceX(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        // Computed once because the column mapping is the same for every row. Since x stays below
        // width, the result stays below PICTURE_WIDTH.
        sourceX[x] = static_cast<int>(static_cast<int64_t>(x) * PICTURE_WIDTH / width);
    }
    for (int y = 0; y < height; ++y) {
        int sourceY = static_cast<int>(static_cast<int64_t>(y) * PICTURE_HEIGHT / height);
        uint8_t* row = out + static_cast<size_t>(y) * width;
        // When enlarging, neighbouring rows often share a source row: at height 367, rows 0 and 1
        // both come from source row 0. The row just written is then copied instead of being mapped
        // again.
        if (y > 0 &&
            sourceY == static_cast<int>(static_cast<int64_t>(y - 1) * PICTURE_HEIGHT / height)) {
            std::memcpy(row, row - width, static_cast<size_t>(width));
            continue;
        }
        const uint8_t* source = pixels + sourceY * PICTURE_WIDTH;
        for (int x = 0; x < width; ++x) {
            row[x] = source[sourceX[x]];
        }
    }
}

}  // namespace host
