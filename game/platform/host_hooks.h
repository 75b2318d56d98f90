// The platform hooks the Linux game and the browser page share: the frame
// presented, keys waited for, pauses that keep typed keys, and the time of
// day that TAVARIX_CLOCK can freeze. Private to game/platform.
#pragma once

#include <string>

namespace tavarix {

void PresentCurrentFrame();
// A negative timeout waits for ever, in slices that keep the display alive.
bool ReadHostKeyHook(int timeoutMs, std::string* key);
// Keys typed meanwhile are kept for the next read.
void SleepKeepingKeys(double seconds);
// Seconds since midnight, or the frozen TAVARIX_CLOCK value.
double HookTimeOfDay();
// Reads TAVARIX_CLOCK=SECONDS; false (with the message said and
// *exitStatus set) for a value that is not seconds since midnight.
bool ReadClockSetting(int* exitStatus);

}  // namespace tavarix
