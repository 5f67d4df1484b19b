// Display texts of Audio Out's parameters.
#pragma once

#include <string>

namespace QZ::VANE::COMP {

class Component;

namespace AUDIOOUT {

void preset_volume(float x, std::string& text, Component* component);       // "%+5.1fdB" of 40x - 20
void local_master_volume(float x, std::string& text, Component* component); // the master gain in dB, or "-Inf dB"

} // namespace AUDIOOUT
} // namespace QZ::VANE::COMP
