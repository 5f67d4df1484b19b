// Value-to-text functions shared by the filter components.
#pragma once

#include <string>

namespace QZ::VANE::COMP {

class Component;

// The low-pass -> band-pass -> high-pass fade of a normalised mode x:
// "%3.0f%% LPF / %3.0f%% BPF" below the middle, "%3.0f%% BPF / %3.0f%% HPF"
// from the middle up (0.5 reads "100% BPF /   0% HPF").
void ConvLpBpHp(float x, std::string& text, Component* component);

} // namespace QZ::VANE::COMP
