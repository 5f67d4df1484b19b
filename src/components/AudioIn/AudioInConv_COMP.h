// Display texts of Audio In's parameters.
#pragma once

#include <string>

namespace QZ::VANE::COMP {

class Component;

namespace AUDIOIN {

void audioin_amp(float x, std::string& text, Component* component); // "%+5.1fdB" of (x - 0.5) x 40
void threshold(float x, std::string& text, Component* component);   // "%+5.1fdB" of 60x - 80

} // namespace AUDIOIN
} // namespace QZ::VANE::COMP
