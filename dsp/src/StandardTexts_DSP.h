// Display texts of normalised (0..1) values that several kernels and their
// standard parameter lists share. Each replaces text. Not for the audio
// thread (they build strings).
#pragma once

#include <string>

namespace QZ::DSP {

class StandardTexts {
public:
    static void zeroToTen(float x, std::string& text); // "%2.2f" of 10x
    static void onOff(float x, std::string& text);     // "off" below 0.5, else "on"
    static void percent(float x, std::string& text);   // "%4.1f %%" of 100x
    static void degrees(float x, std::string& text);   // "%+3.0f deg" of (x - 0.5) x 360
    static void dryWet(float x, std::string& text);    // "%3.0f %% Dry / %3.0f %% Wet"
};

} // namespace QZ::DSP
