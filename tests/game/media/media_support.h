// Helpers for the media tests: a fresh emulated PC, the port writes it saw,
// files in its run folder and what its card played.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PortWrite {
    uint16_t port;
    uint8_t value;
    bool operator==(const PortWrite&) const = default;
};
std::string Describe(const std::vector<PortWrite>& writes);

// A fresh machine: empty run folder, BLASTER as given (nullptr: unset), the
// picture mode on, no port writes recorded yet.
// The card reports DSP version major.minor.
void StartMachine(const char* blaster = "A220 I5 D1 H5 P330 T6", uint8_t dspMajor = 4,
                  uint8_t dspMinor = 5);
// Runs steps as the game would (inside a test scenario); fails the test when
// they end the program.
void InGame(const std::function<void()>& steps);
// Runs steps that must end the program with status 1; returns its message.
std::string FatalMessage(const std::function<void()>& steps);
// The port writes since the machine started or since the last call.
std::vector<PortWrite> TakePortWrites();
void PutRunFile(const std::string& name, const std::string& bytes);
bool RunFileExists(const std::string& name);
// Lets the card play out whatever it is playing; returns every byte it has
// played since the machine started.
std::vector<uint8_t> CardPlayed();
// The text screen's rows that are not blank.
std::vector<std::string> ScreenLines();
// One colour of the DAC.
struct Colour {
    int red, green, blue;
    bool operator==(const Colour&) const = default;
};
Colour ReadColour(int index);
