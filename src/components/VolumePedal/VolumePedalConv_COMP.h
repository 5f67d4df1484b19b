// Display texts of the volume pedal's level parameters.
#pragma once

#include <string>

namespace QZ::VANE::COMP {

class Component;

namespace VOLUMEPEDAL {

void volumepedal_volume(float x, std::string& text, Component* component); // "%+5.1fdB" of 40x - 20
void volumepedal_min(float x, std::string& text, Component* component);    // "%+5.1fdB" of 80x - 80

} // namespace VOLUMEPEDAL
} // namespace QZ::VANE::COMP
