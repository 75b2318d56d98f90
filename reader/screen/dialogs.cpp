// The three dialogs and the wait every pop-up uses.
//
// Each saves the screen, draws a centred box with a shadow, waits, and puts
// back the screen and the attribute it found; a resize meanwhile draws the
// box again over the redrawn screen.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "reader/screen/screen.h"

namespace quilview {

namespace {

const char* const PRESS_A_KEY = "Press a key to continue!";
const int MIN_TEXT_WIDTH = 24;  // the width of PRESS_A_KEY

enum BoxColour { BOX_RED = 4, BOX_CYAN = 3, BOX_GREEN = 2 };

// White on the dialog's colour, blink cleared.
void SetBoxAttribute(BoxColour background) {
    SetForeground(15);
    SetBackground(background);
}

// Draws the box of width w and height h centred on the screen; returns its
// top row.
int32_t DrawDialogBox(int32_t w, int32_t h, BoxColour background) {
    SetBoxAttribute(background);
    int32_t y = (screenRows - h) / 2;
    DrawBox((screenWidth - w) / 2, y, w, h, BOX_FRAME | BOX_SHADOW);
    return y;
}

// The message as rows of a box that fits the screen: as it is when it
// fits; else broken at blanks, when that gives rows that fit and a box no
// taller than the screen; else as it is, the box clipped at the sides.
std::vector<std::string> MessageRows(const char* message, int32_t height) {
    std::string text = message;
    size_t room = screenWidth > 6 + MIN_TEXT_WIDTH ? size_t(screenWidth - 6) : MIN_TEXT_WIDTH;
    std::vector<std::string> rows;
    while (text.size() > room) {
        size_t cut = text.rfind(' ', room);
        if (cut == std::string::npos || cut == 0) return {message};
        rows.push_back(text.substr(0, cut));
        text.erase(0, cut + 1);
    }
    rows.push_back(text);
    if (height + int32_t(rows.size()) - 1 > screenRows) return {message};
    return rows;
}

int32_t WidthFor(const std::vector<std::string>& rows) {
    size_t n = MIN_TEXT_WIDTH;
    for (const std::string& row : rows)
        n = row.size() > n ? row.size() : n;
    return int32_t(n) + 4;
}

// One text row of a box: its row below the box's top, its foreground
// (with bit 7 for blink), and its text, null for the message itself.
struct BoxLine {
    int row;
    uint8_t foreground;
    const char* text;
};

const BoxLine ERROR_LINES[] = {{2, 0x8E, "ERROR!"}, {4, 0x0E, nullptr}, {6, 0x0A, PRESS_A_KEY}};
const BoxLine MESSAGE_LINES[] = {{2, 0x0E, nullptr}, {4, 0x0A, PRESS_A_KEY}};

// A box as it is drawn, and drawn again after a resize.
struct BoxDialog {
    const char* message;
    int32_t height;
    BoxColour background;
    const BoxLine* lines;
    size_t lineCount;
};

void DrawBoxDialog(const void* data) {
    const BoxDialog& box = *static_cast<const BoxDialog*>(data);
    std::vector<std::string> rows = MessageRows(box.message, box.height);
    int32_t extra = int32_t(rows.size()) - 1;  // rows below the message move down
    int32_t y = DrawDialogBox(WidthFor(rows), box.height + extra, box.background);
    int32_t shift = 0;
    for (size_t k = 0; k < box.lineCount; ++k) {
        const BoxLine& line = box.lines[k];
        SetForeground(line.foreground);
        if (line.text) {
            PutCentered(y + line.row + shift, line.text);
            continue;
        }
        for (size_t i = 0; i < rows.size(); ++i)
            PutCentered(y + line.row + int32_t(i), rows[i].c_str());
        shift = extra;
    }
}

template <size_t N>
void ShowBox(const char* message, int32_t height, BoxColour background, const BoxLine (&lines)[N]) {
    uint8_t saved = currentAttribute;
    if (message[0] == '\0') return;
    PushScreen();
    BoxDialog box = {message, height, background, lines, N};
    DrawBoxDialog(&box);
    OpenPopUp(DrawBoxDialog, &box, true);
    WaitAnyKey();
    ClosePopUp();
    PopScreen();
    currentAttribute = saved;
}

void DrawQuestion(const void* data) {
    const char* question = static_cast<const char*>(data);
    int32_t y = DrawDialogBox(int32_t(std::strlen(question)) + 4, 5, BOX_GREEN);
    PutCentered(y + 2, question);
}

uint8_t AskQuestion(uint8_t defaultAnswer, const char* question) {
    uint8_t saved = currentAttribute;
    if (question[0] == '\0') return 0;
    PushScreen();
    DrawQuestion(question);
    OpenPopUp(DrawQuestion, question, true);
    DropTypedKeys();
    uint8_t key;
    for (;;) {
        key = ReadScreenKey();
        if (key == 0) {
            ReadScreenKey();  // an extended key is never an answer
            continue;
        }
        if (key == 'y') key = 'Y';
        if (key == 'n') key = 'N';
        if (key == 'Y' || key == 'N' || key == host::CODE_ENTER) break;
    }
    ClosePopUp();
    PopScreen();
    currentAttribute = saved;
    if (key == 'Y') return 1;
    return key == host::CODE_ENTER ? defaultAnswer : 0;
}

}  // namespace

std::string ShownFileName(const char* name) {
    return host::Utf8ToCp437(name ? name : "");
}

void WaitAnyKey() {
    DropTypedKeys();
    if (ReadScreenKey() == 0) ReadScreenKey();
}

void ErrorDialog(const char* format, ...) {
    char message[FORMAT_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    ShowBox(message, 9, BOX_RED, ERROR_LINES);
}

void MessageBox(const char* format, ...) {
    char message[FORMAT_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    ShowBox(message, 6, BOX_CYAN, MESSAGE_LINES);
}

uint8_t AskYesNo(uint8_t defaultAnswer, const char* format, ...) {
    char question[FORMAT_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(question, sizeof question, format, arguments);
    va_end(arguments);
    return AskQuestion(defaultAnswer, question);
}

}  // namespace quilview
