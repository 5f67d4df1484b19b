// Display texts of the tube compressor's parameters.
#pragma once

#include <string>

namespace QZ::VANE::COMP {

class Component;

namespace TUBECOMPRESSOR {

void comp_saturation(float x, std::string& text, Component* component);   // "%2.0f dB" of 120x - 60
void comp_input_level(float x, std::string& text, Component* component);  // "%2.0f dB" of 96x - 48
void comp_output_level(float x, std::string& text, Component* component); // "%2.0f dB" of 96x - 48
void comp_threshold(float x, std::string& text, Component* component);    // "%2.0f dB" of 60x - 60
// "n : 1" with n the integer part of 30x, at least 1. The kernel itself uses
// x as the slope of the reduction.
void comp_ratio(float x, std::string& text, Component* component);
void comp_dynamic(float x, std::string& text, Component* component); // "%1.0f" of 6x

} // namespace TUBECOMPRESSOR
} // namespace QZ::VANE::COMP
