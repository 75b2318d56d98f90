// Helpers for the shell tests: the game's archives with small pictures that
// say which one is on the screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "host/render.h"
#include "tests/game/platform/fixture.h"

using namespace tavarix;

// The pictures in the order of their marks: picture n paints its first 16
// pixels with colour n + 1. The English ones follow the Finnish.
const char* const kPictureNames[] = {"ZIZIO",   "BRIL",    "TAVX",     "MENU",     "QUIT",
                                     "GBYE",    "G-OVER",  "ZIZIO-EN", "BRIL-EN",  "TAVX-EN",
                                     "MENU-EN", "QUIT-EN", "GBYE-EN",  "G-OVER-EN"};
const int PICTURE_COUNT = 14;
const int MARK_PIXELS = 16;

inline ArchiveEntries PictureEntries() {
    ArchiveEntries entries;
    for (int n = 0; n < PICTURE_COUNT; n++) {
        std::string kuv = {char(0xFD), 0, char(0xA0), 0, 0, char(MARK_PIXELS), 0};
        kuv += std::string(MARK_PIXELS, char(n + 1));
        std::string pal;
        for (int i = 0; i < 768; i++)
            pal += std::to_string((i + n) % 64) + "\r\n";
        entries.push_back({std::string(kPictureNames[n]) + ".KUV", kuv});
        entries.push_back({std::string(kPictureNames[n]) + ".PAL", pal});
    }
    return entries;
}

// Picture n has palette entry i at (i + n) % 64, so in true colour its
// background (colour 0) alone tells which picture is up once its fade-in
// is over.
inline std::string PictureBackground(const char* picture) {
    int n = 0;
    while (std::string(kPictureNames[n]) != picture)
        n++;
    char text[48];
    std::snprintf(text, sizeof text, "48;2;%d;%d;%d", host::Expand6(uint8_t(n)),
                  host::Expand6(uint8_t(n + 1)), host::Expand6(uint8_t(n + 2)));
    return text;
}

// Sounds of 300, 200 and 100 samples after their 44-byte headers.
inline ArchiveEntries SoundEntries() {
    return {{"ZS.WAV", std::string(44, 'h') + std::string(300, char(0x81))},
            {"GBYE.WAV", std::string(44, 'h') + std::string(200, char(0x82))},
            {"G-OVER.WAV", std::string(44, 'h') + std::string(100, char(0x83))}};
}
