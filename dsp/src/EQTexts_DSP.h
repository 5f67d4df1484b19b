// The display texts the equalisers share: levels of 40x - 20 dB and
// frequencies in hertz. They build strings: not for the audio thread.
#pragma once

#include <string>

namespace QZ::DSP {

class EQTexts {
public:
    // "%+5.1fdB" of 40x - 20: " +0.0dB" at 0.5, "-20.0dB" at 0.
    static void level(float x, std::string& text);
    // "%4.0f Hz": " 317 Hz", "20000 Hz".
    static void hertz(float hz, std::string& text);
};

} // namespace QZ::DSP
