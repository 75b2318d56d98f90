// reader/screen: the reader's text screen and its dialogs, shared by the
// viewer and the conversion menu.
//
// TextScreen draws by writing cells straight into the video memory of
// reader/platform (screenCells, screenWidth, screenRows); there is no
// cursor and no scrolling. Coordinates are column x and row y from 0 at the
// top left, and every primitive clips to the screen. Every pop-up saves the
// whole screen before drawing and restores it and the current attribute
// afterwards, so callers never redraw after one.
//
// A text attribute is one byte: bits 0-3 foreground, 4-6 background, 7 blink.
#pragma once

#include <cstdint>
#include <string>

#include "reader/platform/platform.h"

namespace quilview {

// ---- TextScreen ------------------------------------------------------------

const int SCREEN_STACK_SLOTS = 10;
const int SCREEN_SLOT_BYTES = 19000;  // a 132 x 60 screen
const int FORMAT_BUFFER_SIZE = 1024;

// DrawBox flags.
const int BOX_FRAME = 1;   // the double frame
const int BOX_SHADOW = 2;  // the dark grey shadow below and to the right

extern uint8_t currentAttribute;  // written by every call without its own, initially 0x07
extern int32_t screenStackDepth;  // slots of the saved-screen stack in use

// Switches to one of the modes of SwitchVideoMode; then the attribute is
// 0x07 and the screen blank. False, changing nothing, for other sizes.
bool SetVideoMode(int columns, int rows);
void SetForeground(uint8_t colour);  // low nibble; blink from bit 7; background kept
void SetBackground(uint8_t colour);  // bits 4-6; foreground and blink kept
void SetAttribute(uint8_t attribute);
void ClearScreen();
// Save and restore the whole screen; the eleventh push and a pop of an
// empty stack do nothing.
void PushScreen();
void PopScreen();
void ClearToLineEnd(int32_t x, int32_t y);
// Up to maxLength characters of text at (x, y), each in the attribute at
// the same index of attrs, or in currentAttribute when attrs is null.
void PutText(int32_t x, int32_t y, int32_t maxLength, const char* text, const uint8_t* attrs);
void PutString(int32_t x, int32_t y, const char* text);
void PutCentered(int32_t y, const char* text);
void PrintAt(int32_t x, int32_t y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Sets the attribute of cells x1 ... x2 (inclusive, either order) of row y.
void PaintSpan(int32_t y, int32_t x1, int32_t x2, uint8_t attribute);
// A filled box of width w and height h in currentAttribute.
void DrawBox(int32_t x, int32_t y, int32_t w, int32_t h, int flags);
// The attribute in reverse video: foreground and background swapped (blink
// kept), with the bright bit when asked; never the attribute itself.
uint8_t ReversedAttribute(uint8_t attribute, bool bright);
// Cells x1 ... x2 (inclusive, either order) of row y in reverse video of
// each cell's own attribute; clipped like PaintSpan.
void ReverseSpan(int32_t y, int32_t x1, int32_t x2, bool bright);
// Saves the screen again into slot `slot` of the stack (one in use), as
// PushScreen saved it there: after a resize the screen under a pop-up is
// drawn anew and saved for its restore.
void ResaveScreen(int slot);
// Copies slot `slot` back over the screen without taking it off the stack.
void RestoreScreen(int slot);

// ---- Pop-up keys and resizes (pop_ups.cpp) ---------------------------------

// Draws the whole screen under the pop-ups for the current rows (the viewer
// sets it while it runs).
void SetScreenRedraw(void (*redraw)());
// A pop-up is drawn; its drawing is done again over the redrawn screen
// after a resize. saved: it pushed the screen just before.
void OpenPopUp(void (*draw)(const void* data), const void* data, bool saved);
void ClosePopUp();
// The screen and every open pop-up drawn again for the current rows.
void RedrawAfterResize();
// The next key byte for a pop-up, waiting for it: a resize meanwhile
// redraws the screen and the open pop-ups at once, Ctrl+L repaints the
// terminal from the cells. An extended key comes as 0 and its scan code.
uint8_t ReadScreenKey();

// ---- Dialogs ---------------------------------------------------------------

// File names come from the command line in UTF-8; the screen shows CP437.
// A name (or a message naming one) as the screen shows it.
std::string ShownFileName(const char* name);

// Drops typed-ahead keys, then waits for one key (an extended key whole).
void WaitAnyKey();
// The red error box; waits for a key.
void ErrorDialog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The cyan message box; waits for a key.
void MessageBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The green question box: 1 for y/Y, 0 for n/N, the default's low byte for
// Enter; every other key is ignored. An empty question answers 0 at once.
uint8_t AskYesNo(uint8_t defaultAnswer, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace quilview
