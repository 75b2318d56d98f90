// The browser presenter (WEB_PRESENTER, the one entry of the browser
// build's presenter table, presenters.cpp): the page's canvas, keyboard
// and mouse, plus what host.h asks of a build besides its presenters (the
// glyphs, the audio device, child programs) as a page has them.
//
// Frames are rendered here to RGBA (render.cpp, as the window renders them)
// and handed to the page's script (page/web.js, the object Module.web),
// which puts them on a canvas of the frame's own size and scales that to
// 4:3 on the shown canvas; the text of each frame goes to a page element
// too. Keys arrive from KeyboardEvent as the key's name ("ArrowUp", "a",
// "Ä") and its modifiers and become DOS key text by host/keys.h. Waiting
// for a key or a timer returns to the browser's event loop (ASYNCIFY): a
// promise that a key or the timer resolves. There is no process to end and
// no signal: the page's close is the end.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "host/cp437.h"
#include "host/host.h"
#include "host/keys.h"
#include "host/presenter.h"
#include "host/render.h"
#include "host/web/web_host.h"
#include "host/web/web_keys.h"
#include "host/window/window_keys.h"

namespace host {

namespace {

const char* const GLYPH_FILE = "/data/glyphs.bin";
const int GLYPHS_8_BYTES = 256 * 8;
const int GLYPHS_16_BYTES = 256 * 16;

bool blinkOn = true;
bool cursorOn = true;
int64_t blinkToggledMs = 0;
int64_t cursorToggledMs = 0;
bool mouse = false;
const int AUDIO_RATE = 44100;
void (*audioPull)(float*, int, int, void*) = nullptr;
void* audioUser = nullptr;
std::vector<float> audioBlock;

// clang-format off
EM_JS(void, WebShowPixels, (const uint8_t* rgba, int width, int height), {
    Module.web.showPixels(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, WebShowText, (const char* utf8), {
    Module.web.showText(UTF8ToString(utf8));
});
// The next key event as "MODS KEY" (malloc'd; the caller frees it), or null.
EM_JS(char*, WebNextKey, (), {
    const key = Module.web.nextKey();
    if (key === null) return 0;
    const size = lengthBytesUTF8(key) + 1;
    const text = _malloc(size);
    stringToUTF8(key, text, size);
    return text;
});
// Resolves when a key comes or after ms.
EM_ASYNC_JS(void, WebWaitKey, (int ms), {
    await Module.web.waitKey(ms);
});
// Sets the page's sound up to pull at rate: false without WebAudio.
EM_JS(bool, WebOpenAudio, (int rate), {
    return Module.web.openAudio(rate, (frames) => {
        const at = _WebPullAudio(frames);
        return HEAPF32.subarray(at >> 2, (at >> 2) + frames);
    });
});
EM_JS(void, WebCloseAudio, (), {
    Module.web.closeAudio();
});
// clang-format on

// The frame's characters as lines of UTF-8, trailing blanks dropped: the
// text screens for screen readers, copying and the tests.
std::string FrameText(const FrameCopy& frame) {
    const std::vector<uint8_t>* cells = &frame.cells;
    int columns = frame.columns, rows = frame.rows, step = 2;
    if (frame.kind == FRAME_PICTURE) {
        cells = &frame.pictureText;
        columns = PICTURE_TEXT_COLUMNS;
        rows = PICTURE_TEXT_ROWS;
    } else if (frame.kind != FRAME_TEXT) {
        return "";
    }
    if (cells->size() < size_t(columns) * rows * step) return "";
    std::string text;
    for (int row = 0; row < rows; row++) {
        std::string line;
        size_t kept = 0;
        for (int column = 0; column < columns; column++) {
            uint8_t c = (*cells)[(size_t(row) * columns + column) * step];
            line += (c == 0 || c == ' ') ? " " : Cp437GlyphUtf8(c);
            if (c != 0 && c != ' ') kept = line.size();
        }
        line.resize(kept);
        text += line;
        text += '\n';
    }
    while (text.size() >= 2 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n')
        text.pop_back();
    return text == "\n" ? "" : text;
}

void Draw() {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    RenderFrame(ShownFrame(), blinkOn, cursorOn, &pixels, &width, &height);
    std::vector<uint8_t> rgba(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); i++) {
        rgba[i * 4] = uint8_t(pixels[i] >> 16);
        rgba[i * 4 + 1] = uint8_t(pixels[i] >> 8);
        rgba[i * 4 + 2] = uint8_t(pixels[i]);
        rgba[i * 4 + 3] = 255;
    }
    WebShowPixels(rgba.data(), width, height);
}

// Blink and cursor phases by the clock; true when one changed.
bool StepBlink(int64_t now) {
    bool changed = false;
    if (now - blinkToggledMs >= BLINK_HALF_PERIOD_MS) {
        blinkOn = !blinkOn;
        blinkToggledMs = now;
        changed = true;
    }
    if (now - cursorToggledMs >= CURSOR_HALF_PERIOD_MS) {
        cursorOn = !cursorOn;
        cursorToggledMs = now;
        changed = ShownFrame().cursorVisible || changed;
    }
    return changed;
}

int BlinkWaitMs(int64_t now) {
    int64_t next =
        std::min(blinkToggledMs + BLINK_HALF_PERIOD_MS, cursorToggledMs + CURSOR_HALF_PERIOD_MS);
    return int(std::max<int64_t>(next - now, 0));
}

// "M EVENT X Y WIDTH HEIGHT": a click or a turn of the wheel at (X, Y) of
// the shown screen, WIDTH x HEIGHT in the same units; the mouse key text
// over a text frame when the program asked for the mouse.
std::string MouseText(const char* event) {
    int kind = 0, x = 0, y = 0, width = 0, height = 0;
    const FrameCopy& shown = ShownFrame();
    if (!mouse || shown.kind != FRAME_TEXT ||
        std::sscanf(event, "M %d %d %d %d %d", &kind, &x, &y, &width, &height) != 5)
        return "";
    return WindowMouseKeyText(MouseEvent(kind), x, y, 0, 0, width, height, shown.columns,
                              shown.rows);
}

bool TakeKey(std::string* key) {
    for (;;) {
        char* event = WebNextKey();
        if (event == nullptr) return false;
        *key = event[0] == 'M' ? MouseText(event) : WebKeyText(event);
        std::free(event);
        if (!key->empty()) return true;
    }
}

bool Usable(std::string*) {
    return true;
}

bool Open(const HostOptions& options, std::string*) {
    mouse = options.mouse;
    blinkToggledMs = cursorToggledMs = HostNowMs();
    return true;
}

// The page stays; a program that ends leaves its last screen on it.
void Close() {}

void Present() {
    Draw();
    WebShowText(FrameText(ShownFrame()).c_str());
}

bool ReadKey(int timeoutMs, std::string* key) {
    int64_t deadline = HostNowMs() + timeoutMs;
    for (;;) {
        if (TakeKey(key)) return true;
        int64_t now = HostNowMs();
        bool blinks = FrameBlinks(ShownFrame());
        if (blinks && StepBlink(now)) Draw();
        if (now >= deadline) return false;
        int wait = int(deadline - now);
        WebWaitKey(blinks ? std::min(wait, BlinkWaitMs(now)) : wait);
    }
}

// No program takes the page's screen from this one.
void Suspend(bool) {}
void Resume() {}

int NoTerminalSize() {
    return 0;
}

Pictures WebPictures() {
    return PICTURES_BLOCKS;
}

}  // namespace

const Presenter WEB_PRESENTER = {
    .kind = DISPLAY_WINDOW,
    .usable = Usable,
    .unusableAsked = nullptr,
    .failedAsked = "",
    .failedAuto = nullptr,
    .open = Open,
    .close = Close,
    .present = Present,
    .readKey = ReadKey,
    .suspend = Suspend,
    .resume = Resume,
    .repaint = Present,
    .rows = NoTerminalSize,
    .columns = NoTerminalSize,
    .pictures = WebPictures,
};

// A page starts no processes.
int WaitHostChild(int) {
    return 0;
}

// The page's sound: a WebAudio graph at AUDIO_RATE whose processing node
// pulls its samples from the program (WebPullAudio) between the program's
// waits, on the page's one thread, so there is nothing to lock. Browsers
// start sound only after a key or a click; until then nothing is pulled.
bool OpenHostAudio(void (*pull)(float* out, int frames, int deviceRate, void* user), void* user,
                   int* deviceRate) {
    if (!WebOpenAudio(AUDIO_RATE)) {
        std::fputs("host: this browser has no WebAudio; the game goes on without sound\n", stderr);
        return false;
    }
    audioPull = pull;
    audioUser = user;
    *deviceRate = AUDIO_RATE;
    return true;
}

void LockHostAudio() {}
void UnlockHostAudio() {}

void CloseHostAudio() {
    if (audioPull != nullptr) WebCloseAudio();
    audioPull = nullptr;
}

// The page makes its PNGs from the canvas.
bool SaveFramePng(const Frame&, const char*) {
    return false;
}

// The glyphs the native build extracted from the console fonts
// (host/web/fonts_main.cpp), shipped with the page.
const uint8_t* HostFontGlyphs(int height) {
    static std::vector<uint8_t> glyphs;
    if (glyphs.empty()) {
        glyphs.assign(GLYPHS_8_BYTES + GLYPHS_16_BYTES, 0);
        std::FILE* in = std::fopen(GLYPH_FILE, "rb");
        size_t got = in ? std::fread(glyphs.data(), 1, glyphs.size(), in) : 0;
        if (in) std::fclose(in);
        if (got != glyphs.size()) std::fprintf(stderr, "%s is missing or short\n", GLYPH_FILE);
    }
    return height == 8 ? glyphs.data() : glyphs.data() + GLYPHS_8_BYTES;
}

}  // namespace host

// The page's audio node asks for frames samples (mono, -1..1); where they are.
extern "C" EMSCRIPTEN_KEEPALIVE float* WebPullAudio(int frames) {
    host::audioBlock.assign(size_t(frames), 0.0f);
    if (host::audioPull != nullptr)
        host::audioPull(host::audioBlock.data(), frames, host::AUDIO_RATE, host::audioUser);
    return host::audioBlock.data();
}
