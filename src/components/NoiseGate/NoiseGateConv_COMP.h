// Display texts of the noise gate's parameters.
#pragma once

#include <string>

namespace QZ::VANE::COMP {

class Component;

namespace NOISEGATE {

// The per-channel level at which the gate opens for a signal on both channels.
void noisegate_threshold(float x, std::string& text, Component* component); // "%+5.1fdB" of 60x - 63
void noisegate_hold(float x, std::string& text, Component* component);      // 0.1 s .. 30 s
void noisegate_attack(float x, std::string& text, Component* component);    // 0.1 ms .. 1000 ms
void noisegate_release(float x, std::string& text, Component* component);   // time constant 1 ms .. 10 s

} // namespace NOISEGATE
} // namespace QZ::VANE::COMP
