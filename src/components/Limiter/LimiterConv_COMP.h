// Display texts of the limiter's parameters.
#pragma once

#include <string>

namespace QZ::VANE::COMP {

class Component;

namespace LIMITER {

void limiter_limit(float x, std::string& text, Component* component);   // "%+5.1fdB" of 80x - 40
void limiter_volume(float x, std::string& text, Component* component);  // "%+5.1fdB" of 40x - 20
void limiter_release(float x, std::string& text, Component* component); // 0.1 s .. 10 s
void limiter_hold(float x, std::string& text, Component* component);    // 0.1 s .. 30 s

} // namespace LIMITER
} // namespace QZ::VANE::COMP
