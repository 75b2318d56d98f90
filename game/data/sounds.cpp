// The game's three sounds as notes, synthesised by the asset maker.
// Pitches are MIDI note numbers (60 is middle C); each sound stays under
// 32 767 samples, one block of the game's player.
#include "tools/assets/assets.h"

std::vector<SoundSource> SoundSources() {
    return {
        // A bright rising fanfare under the makers' logo.
        {"ZS.WAV",
         11000,
         150,
         {{{{72, 0.5, 0.5},
            {76, 0.5, 0.5},
            {79, 0.5, 0.5},
            {84, 1.0, 0.55},
            {83, 0.5, 0.5},
            {84, 2.0, 0.6}},
           0.5,
           1.2},
          {{{0, 1.5, 0}, {76, 0.5, 0.3}, {79, 1.0, 0.3}, {79, 2.5, 0.35}}, 0.25, 1.0},
          {{{48, 1.5, 0.45}, {55, 1.5, 0.45}, {48, 2.5, 0.5}}, 0.5, 0.8}},
         0},
        // The money is gone: four falling steps, the last one sagging.
        {"G-OVER.WAV",
         10000,
         100,
         {{{{67, 0.75, 0.55}, {66, 0.75, 0.55}, {65, 0.75, 0.55}, {64, 2.4, 0.6}}, 0.5, 0.6},
          {{{55, 0.75, 0.4}, {54, 0.75, 0.4}, {53, 0.75, 0.4}, {52, 2.4, 0.45}}, 0.3, 0.6}},
         -0.9},
        // A short falling "bye-bye" to close the shop.
        {"GBYE.WAV",
         17000,
         120,
         {{{{84, 0.5, 0.5}, {79, 0.5, 0.5}, {76, 0.5, 0.5}, {72, 1.5, 0.55}}, 0.5, 1.4},
          {{{60, 1.5, 0.4}, {55, 1.5, 0.4}}, 0.35, 1.0}},
         0},
    };
}
