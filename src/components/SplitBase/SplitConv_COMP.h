// Display texts of the parallel paths' mix parameters.
#pragma once

#include <string>

namespace QZ::VANE::COMP {

class Component;

// "%1.0f:%1.0f" of (1 - x) x 100 and x x 100: "50:50" in the middle.
void xfade(float x, std::string& text, Component* component);
// "%4.0f Hz" of the crossover frequency of the normalised value x.
void xfade_freq(float x, std::string& text, Component* component);

} // namespace QZ::VANE::COMP
