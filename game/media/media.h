// Pictures, palette fades, the Sound Blaster driver and WAV playback. All of
// it reaches the hardware through PortOut, PortIn and the emulated memory.
#pragma once

// Shows NAME.KUV with NAME.PAL (base name, e.g. "MENU") in the picture mode.
void ShowPicture(const char* baseName);
// Fades colours 1-189 to black over 63 display refreshes.
void FadeToBlack();
// Starts a WAV file ("ZS.WAV") at the given rate; returns once its last
// block is playing.
void PlayWave(const char* fileName, double sampleRate);
