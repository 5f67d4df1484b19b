/*
 * Turns plain numbers and a file name into what a panel shows, without keeping any state: each
 * function depends on its arguments alone. Input out of range gets a fallback text, row or zero
 * instead of an error.
 */
#include "src/gui/Tools/ToolPanelTexts_GUI.h"

#include "gp/src/Files/FileName_GP.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace QZ::VANE::GUI {

namespace {

// Beat positions per numerator, entry b - 1 for beat b, as fractions of the
// indicator's width.
const std::vector<float> kBeatRows[12] = {
    {0.0f, 0.5454f},
    {0.0f, 0.3636f, 0.7272f},
    {0.0f, 0.23809524f, 0.5454f, 0.8181f},
    {0.0f, 0.2272f, 0.4545f, 0.6818f, 0.90909f},
    {0.0f, 0.1818f, 0.409f, 0.5454f, 0.6818f, 0.90909f},
    {0.0f, 0.1818f, 0.31818f, 0.5f, 0.6363f, 0.7727f, 0.90909f},
    {0.0f, 0.13635f, 0.2727f, 0.40905f, 0.5454f, 0.68175f, 0.8181f, 0.95445f},
    {0.0f, 0.1363f, 0.2727f, 0.3636f, 0.4545f, 0.5909f, 0.7272f, 0.81818f, 0.90909f},
    {0.0f, 0.1111f, 0.22222f, 0.33333f, 0.44444f, 0.5555f, 0.66666f, 0.77777f, 0.88888f, 0.99999f},
    {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f},
    {0.0f, 0.0909f, 0.181818f, 0.272727f, 0.3181818f, 0.40909f, 0.5454f, 0.590909f, 0.681818f, 0.818181f,
     0.9090909f, 1.0f},
    {0.0f, 0.0833f, 0.166667f, 0.25f, 0.3333f, 0.41666f, 0.5f, 0.583333f, 0.666667f, 0.75f, 0.833333f, 0.9166667f,
     1.0f},
};
constexpr int32_t kFirstRowBeats = 2;
constexpr int32_t kDefaultRowBeats = 4;

} // namespace

std::string ToolPanelTexts::fileText(const QZ::GP::FileName& name, const char* none)
{
    return name.isFile() ? name.getName() : std::string(none);
}

std::string ToolPanelTexts::samplesToTime(double samples, double sampleRate)
{
    double milliseconds = 0.0;
    // The finite tests keep NaN out of the conversion to an integer below, where it would be
    // undefined, and the clamp keeps the result in range. 72030 samples at 48000 Hz are 1500.625
    // ms, cut to 1500 and printed as "1.500 s".
    if (sampleRate > 0.0 && std::isfinite(sampleRate) && std::isfinite(samples))
        milliseconds = std::clamp(samples / (sampleRate * 0.001), 0.0, 4294967295.0);
    const auto whole = static_cast<uint64_t>(milliseconds);
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%03llu s", static_cast<unsigned long long>(whole / 1000),
                  static_cast<unsigned long long>(whole % 1000));
    return text;
}

std::string ToolPanelTexts::presetNumber(bool hasBank, int32_t selectedPreset)
{
    if (!hasBank)
        return "---";
    char text[16];
    std::snprintf(text, sizeof text, "%03d", selectedPreset < 0 ? 0 : int(selectedPreset) + 1);
    return text;
}

float ToolPanelTexts::beatPosition(int32_t numerator, int32_t beat)
{
    // Seven beats read row 7 - 2 = 5, so beat 3 stands at 0.31818; a numerator of 14 reads the
    // 4-beat row, where beat 5 gives 0.
    const int32_t beats = numerator >= kFirstRowBeats && numerator < kFirstRowBeats + 12 ? numerator : kDefaultRowBeats;
    const std::vector<float>& row = kBeatRows[beats - kFirstRowBeats];
    return beat >= 1 && size_t(beat) <= row.size() ? row[size_t(beat) - 1] : 0.0f;
}

uint32_t ToolPanelTexts::nextLampFrame(uint32_t frame)
{
    // A dark lamp stays dark; without this test the unsigned subtraction would wrap round. Frame 6
    // runs 5, 4, 0, while frame 3 runs 2, 1, 0.
    if (frame == 0)
        return 0;
    return frame == 4 ? 0 : frame - 1;
}

} // namespace QZ::VANE::GUI
