// Display texts of the DadiZO's knobs.
#pragma once

#include <string>

namespace QZ::VANE::COMP {

class Component;

namespace SVTCONV {

void ConvVolume(float x, std::string& text, Component* component);        // "-Inf dB", " +0.0dB" .. "+17.0dB"
void ConvGain(float x, std::string& text, Component* component);          // "-Inf dB" .. " +0.0dB"
void ConvDrive(float x, std::string& text, Component* component);         // "  0.0dB" .. " 18.0dB"
void ConvBass(float x, std::string& text, Component* component);          // "-15.0dB" .. " 15.0dB"
void ConvMid(float x, std::string& text, Component* component);           // "-16.0dB" .. " 10.7dB"
void ConvMidFreq(float x, std::string& text, Component* component);       // " 200 Hz" .. "3200 Hz"
void ConvTreble(float x, std::string& text, Component* component);        // "-19.0dB" .. " 19.0dB"
void ConvGraphicBand(float x, std::string& text, Component* component);   // "-12.0dB" .. " 12.0dB", every band
void ConvGraphicVolume(float x, std::string& text, Component* component); // "-10.0dB" .. "  8.0dB"

} // namespace SVTCONV
} // namespace QZ::VANE::COMP
