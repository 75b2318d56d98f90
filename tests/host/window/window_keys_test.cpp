// SDL's key, text and mouse events as DOS key text.
#include "host/window/window_keys.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include "tests/host/key_texts.h"

using namespace host;

namespace {

// Key events and text input must split the keyboard between them: a key that yields text here
// would be typed twice if its character also came as text input. An empty expectation therefore
// marks a key left to the text path, such as plain a, keypad 8 with Num Lock, or AltGr+2, or one
// like Shift that types nothing by itself.
TEST(WindowKeys, NamedKeysAndChords) {
    struct Case {
        int32_t keycode;
        uint16_t mod;
        const char* keys;
    };
    // Extended keys are a 0 followed by a scan code, so Shift moves F1 from 0,59 to 0,84. Ctrl
    // with a letter gives its place in the alphabet instead: c is 3, z is 26. Left and right Ctrl
    // count alike, but right Alt is no Alt chord.
    const Case cases[] = {
        {SDLK_UP, 0, "0,72"},
        {SDLK_DOWN, 0, "0,80"},
        {SDLK_LEFT, 0, "0,75"},
        {SDLK_RIGHT, 0, "0,77"},
        {SDLK_HOME, 0, "0,71"},
        {SDLK_END, 0, "0,79"},
        {SDLK_PAGEUP, 0, "0,73"},
        {SDLK_PAGEDOWN, 0, "0,81"},
        {SDLK_INSERT, 0, "0,82"},
        {SDLK_DELETE, 0, "0,83"},
        {SDLK_F1, 0, "0,59"},
        {SDLK_F2, 0, "0,60"},
        {SDLK_F3, 0, "0,61"},
        {SDLK_F4, 0, "0,62"},
        {SDLK_F5, 0, "0,63"},
        {SDLK_F6, 0, "0,64"},
        {SDLK_F7, 0, "0,65"},
        {SDLK_F8, 0, "0,66"},
        {SDLK_F9, 0, "0,67"},
        {SDLK_F10, 0, "0,68"},
        {SDLK_F11, 0, "0,133"},
        {SDLK_F12, 0, "0,134"},
        {SDLK_F1, KMOD_LSHIFT, "0,84"},
        {SDLK_LEFT, KMOD_LCTRL, "0,115"},
        {SDLK_RIGHT, KMOD_RCTRL, "0,116"},
        {SDLK_RETURN, 0, "13"},
        {SDLK_KP_ENTER, 0, "13"},
        {SDLK_ESCAPE, 0, "27"},
        {SDLK_TAB, 0, "9"},
        {SDLK_TAB, KMOD_LSHIFT, "0,15"},
        {SDLK_BACKSPACE, 0, "8"},
        {SDLK_x, KMOD_LALT, "0,45"},
        {SDLK_a, KMOD_LALT, "0,30"},
        {SDLK_z, KMOD_LALT, "0,44"},
        {SDLK_p, KMOD_LALT, "0,25"},
        {SDLK_1, KMOD_LALT, "0,120"},
        {SDLK_c, KMOD_LCTRL, "3"},
        {SDLK_z, KMOD_RCTRL, "26"},
        // keypad: cursor block without Num Lock, text with it
        {SDLK_KP_8, 0, "0,72"},
        {SDLK_KP_1, 0, "0,79"},
        {SDLK_KP_PERIOD, 0, "0,83"},
        {SDLK_KP_8, KMOD_NUM, ""},
        // keys that bring their character as text input, AltGr chords too
        {SDLK_a, 0, ""},
        {SDLK_a, KMOD_LSHIFT, ""},
        {SDLK_2, KMOD_RALT, ""},
        {SDLK_LSHIFT, KMOD_LSHIFT, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Show({WindowKeyText(c.keycode, c.mod)}), c.keys)
            << "keycode " << c.keycode << " mod " << c.mod;
    }
}

// A 1000 x 600 window shows an 80 x 50 frame in the 800 x 600 box at x 100.
TEST(WindowKeys, MouseCellsInTheAspectBox) {
    const std::string click = "0," + std::to_string(SCAN_MOUSE) + ",1,";
    struct Case {
        MouseEvent event;
        // Window pixels, with the box offset still included.
        int x, y;
        std::string keys;
    } cases[] = {
        {MOUSE_CLICK, 100, 0, click + "0,0"},
        {MOUSE_CLICK, 109, 11, click + "0,0"},
        {MOUSE_CLICK, 110, 12, click + "1,1"},
        {MOUSE_CLICK, 899, 599, click + "79,49"},
        {MOUSE_CLICK, 99, 300, ""},   // the black bar left of the box
        {MOUSE_CLICK, 900, 300, ""},  // and right of it
        {MOUSE_CLICK, 500, 600, ""},  // below the window
        {MOUSE_WHEEL_UP, 5, 5, "0," + std::to_string(SCAN_MOUSE) + ",2,0,0"},
        {MOUSE_WHEEL_DOWN, 500, 300, "0," + std::to_string(SCAN_MOUSE) + ",3,0,0"},
    };
    for (const Case& c : cases) {
        // Cells are 800/80 = 10 pixels wide and 600/50 = 12 high. x 109 lies 9 pixels into the
        // box, so column 0, while 110 starts column 1; y 12 starts row 1. Wheel events ignore the
        // position: they give cell 0,0 even over a bar or mid-frame.
        std::string text = WindowMouseKeyText(c.event, c.x, c.y, 100, 0, 800, 600, 80, 50);
        EXPECT_EQ(text.empty() ? "" : Show({text}), c.keys) << c.x << "," << c.y;
    }
}

TEST(WindowKeys, ChordsSwallowTheirTextInput) {
    EXPECT_TRUE(WindowKeyIsChord(SDLK_x, KMOD_LALT));
    EXPECT_TRUE(WindowKeyIsChord(SDLK_c, KMOD_LCTRL));
    EXPECT_FALSE(WindowKeyIsChord(SDLK_x, 0));
    EXPECT_FALSE(WindowKeyIsChord(SDLK_2, KMOD_RALT));  // AltGr+2 types @
    // An arrow brings no text input, so there is nothing to swallow even with Alt held.
    EXPECT_FALSE(WindowKeyIsChord(SDLK_LEFT, KMOD_LALT));
}

TEST(WindowKeys, TextInputMapsToCp437) {
    EXPECT_EQ(Show(WindowTextKeys("ä")), "132");
    EXPECT_EQ(Show(WindowTextKeys("aÖ ")), "97 153 32");
    // The euro sign has no CP437 code and is dropped without stopping the text after it.
    EXPECT_EQ(Show(WindowTextKeys("€x")), "120");
    // Control characters are dropped because Return and Backspace already arrive as key events,
    // giving 13 and 8.
    EXPECT_EQ(Show(WindowTextKeys("\r\x7f")), "");
}

}  // namespace
