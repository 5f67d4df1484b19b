/*
 * Turns normalized parameter values into decibel texts, sharing one format for both volumes.
 */
#include "src/components/AudioOut/AudioOutConv_COMP.h"

#include "src/components/AudioOut/AudioOutAudioData_COMP.h"

#include <cmath>
#include <cstdio>

namespace QZ::VANE::COMP::AUDIOOUT {

namespace {

// Gains below this (-100 dB) read as silence.
constexpr float kAudioOutSilentGain = 0.00001f;

void audioOutDecibelText(float dB, std::string& text)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%+5.1fdB", static_cast<double>(dB));
    text = buffer;
}

} // namespace

// Linear in decibels: 0 gives -20, 0.5 gives 0 and 0.75 gives +10.
void preset_volume(float x, std::string& text, Component*) { audioOutDecibelText(40.0f * x - 20.0f, text); }

void local_master_volume(float x, std::string& text, Component*)
{
    // Uses the audio data's own gain law, so text and sound agree; the threshold also keeps zero
    // away from log10.
    const float g = AudioOutAudioData::masterGainOf(x);
    if (g >= kAudioOutSilentGain)
        audioOutDecibelText(20.0f * std::log10(g), text);
    else
        text = "-Inf dB";
}

} // namespace QZ::VANE::COMP::AUDIOOUT
