#include "src/components/SVT/SVTConv_COMP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/NumberText_DSP.h"

#include <cmath>

namespace QZ::VANE::COMP::SVTCONV {

namespace {

// A level in decibels plus `offset`, or "-Inf dB" at the bottom of the
// travel, where the subtracted constant cancels the table value.
void svtLevelText(float level, float offset, std::string& text)
{
    if (static_cast<double>(level) >= 1e-5)
        QZ::DSP::formatNumber(text, "%+5.1fdB", 20.0 * std::log(static_cast<double>(level)) / std::log(10.0) + offset);
    else
        text = "-Inf dB";
}

} // namespace

void ConvVolume(float x, std::string& text, Component*)
{
    const float v = (QZ::DSP::ExpTable::getGainFromDB(31.35f * x - 31.35f) - 0.027070733f) * 1.0278239f;
    svtLevelText(v, 17.0f, text);
}

void ConvGain(float x, std::string& text, Component*)
{
    const float v = (QZ::DSP::ExpTable::getGainFromDB(28.04f * x - 28.04f) - 0.0396278f) * 1.041263f;
    svtLevelText(v, 0.0f, text);
}

void ConvDrive(float x, std::string& text, Component*) { QZ::DSP::formatNumber(text, "%5.1fdB", 18.0f * x); }

void ConvBass(float x, std::string& text, Component*) { QZ::DSP::formatNumber(text, "%5.1fdB", 30.0f * x - 15.0f); }

void ConvMid(float x, std::string& text, Component*)
{
    const float y = 2.0f * x - 1.0f;
    QZ::DSP::formatNumber(text, "%5.1fdB", 13.35f * y - 2.65f * y * y);
}

void ConvMidFreq(float x, std::string& text, Component*)
{
    QZ::DSP::formatNumber(text, "%4.0f Hz", QZ::DSP::ExpTable::getFreqFromPitch(48.0f * x + 55.35f));
}

void ConvTreble(float x, std::string& text, Component*) { QZ::DSP::formatNumber(text, "%5.1fdB", 38.0f * x - 19.0f); }

// The same nominal +-12 dB for all nine bands, whatever range each has.
void ConvGraphicBand(float x, std::string& text, Component*)
{
    const float y = 2.0f * x - 1.0f;
    QZ::DSP::formatNumber(text, "%5.1fdB", 12.0f * y * (0.8f * y * y + 0.2f));
}

void ConvGraphicVolume(float x, std::string& text, Component*)
{
    QZ::DSP::formatNumber(text, "%5.1fdB", x * (22.0f - 4.0f * x) - 10.0f);
}

} // namespace QZ::VANE::COMP::SVTCONV
