/*
 * Turns parameter values into signed decibel texts with one decimal: a volume of 0.75 gives
 * +10.0dB, a threshold of 0.5 gives -50.0dB.
 */
#include "src/components/AudioIn/AudioInConv_COMP.h"

#include <cstdio>

namespace QZ::VANE::COMP::AUDIOIN {

namespace {

void audioInDecibelText(float dB, std::string& text)
{
    char buffer[32];
    // Width five pads short values, so 0 becomes " +0.0dB".
    std::snprintf(buffer, sizeof(buffer), "%+5.1fdB", static_cast<double>(dB));
    text = buffer;
}

} // namespace

void audioin_amp(float x, std::string& text, Component*) { audioInDecibelText((x - 0.5f) * 40.0f, text); }

void threshold(float x, std::string& text, Component*) { audioInDecibelText(60.0f * x - 80.0f, text); }

} // namespace QZ::VANE::COMP::AUDIOIN
