// Texts the tool and foot-controller panels show: a file's name, a sample
// count as time, the preset number of the foot controller's display, and
// the metronome's beat positions.
#pragma once

#include <cstdint>
#include <string>

namespace QZ::GP {
class FileName;
}

namespace QZ::VANE::GUI {

class ToolPanelTexts {
public:
    ToolPanelTexts() = delete;

    // The name body and extension of a file name (no volume or folder);
    // `none` for a name that is not a file.
    static std::string fileText(const QZ::GP::FileName& name, const char* none);
    // "%d.%03d s": whole seconds and the remaining milliseconds of a sample
    // count, the milliseconds truncated and limited to 0..4294967295. A
    // sample rate of 0 (or one that is not a positive number) reads 0 ms.
    static std::string samplesToTime(double samples, double sampleRate);
    // The preset number as the foot controller shows it: "%03d" of the
    // selected preset + 1 (000 without a selected preset, index -1); "---"
    // without a selected bank.
    static std::string presetNumber(bool hasBank, int32_t selectedPreset);
    // Where the metronome's beat indicator stands: the row of the metre's
    // numerator (2..13; the 4-beat row for any other), entry beat - 1; 0 for
    // a beat outside the row.
    static float beatPosition(int32_t numerator, int32_t beat);
    // The beat lamp's next frame on a timer tick: one step darker, from the
    // accent's last step (4) straight to dark (0).
    static uint32_t nextLampFrame(uint32_t frame);
};

} // namespace QZ::VANE::GUI
