// Display texts of the stomp compressor's parameters. The attack and release
// texts are the time constants 1 / (2 pi f) of the kernel's coefficients.
#pragma once

#include <string>

namespace QZ::VANE::COMP {

class Component;

namespace COMPPEDAL {

void ConvVolume(float x, std::string& text, Component* component);    // 20 log10(2x) dB, "-Inf dB" near 0
void ConvAttack(float x, std::string& text, Component* component);    // 1.5 ms .. 100 ms
void ConvRelease(float x, std::string& text, Component* component);   // 0.1 s .. 20 s
void ConvThreshold(float x, std::string& text, Component* component); // "%+5.1fdB" of 40x - 20

} // namespace COMPPEDAL
} // namespace QZ::VANE::COMP
