// Display texts of the noise reduction's parameters.
#pragma once

#include <string>

namespace QZ::VANE::COMP {

class Component;

namespace NOISEREDUCTION {

void dispThreshold(float x, std::string& text, Component* component); // "%+5.1fdB" of 90x - 80
void dispRelease(float x, std::string& text, Component* component);   // "%4.0fms", 201 .. 3185 ms

} // namespace NOISEREDUCTION
} // namespace QZ::VANE::COMP
