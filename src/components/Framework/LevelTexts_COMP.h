// The level texts the three equaliser components share: "%+5.1fdB" of
// 40x - 20 for their volumes and for the band gains of the shelving and the
// parametric equaliser. Without a component the text is left as it was.
#pragma once

#include <string>

namespace QZ::VANE::COMP {

class Component;

void getVolumeString(float x, std::string& text, Component* component);
void getGainString(float x, std::string& text, Component* component);

} // namespace QZ::VANE::COMP
