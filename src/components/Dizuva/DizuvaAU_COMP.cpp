/*
 * Registers the pedal's parameters, writes their value texts and provides the kernel's delay
 * memory. Each parameter pairs an adaptor, which passes the value to a kernel setter, with a
 * function that turns the same normalised value into text.
 */
#include "src/components/Dizuva/DizuvaAU_COMP.h"

#include "dsp/src/NumberText_DSP.h"
#include "gp/src/Common/Rounding_GP.h"

namespace QZ::VANE::COMP {

namespace {

// A signed whole number: with its sign when not 0 (signedFormat), else plain.
void pitchNumberText(std::string& text, double value, const char* signedFormat, const char* zeroFormat)
{
    // Rounding comes before the choice of format, so a small shift such as -0.4 prints as a plain
    // 0, never as "+0" or "-0".
    const int32_t k = QZ::GP::roundHalfEvenToInt32(value);
    QZ::DSP::formatNumber(text, k != 0 ? signedFormat : zeroFormat, static_cast<double>(k));
}

} // namespace

void ConvPitchString(float x, std::string& text, Component*)
{
    // Maps 0..1 to -24..+24 semitones: 0.75 gives 48 x 0.75 - 24 = 12, shown as "+12".
    pitchNumberText(text, static_cast<double>(48.0f * x - 24.0f), "%+2.0f", "%2.0f");
}

void ConvDetuneString(float x, std::string& text, Component*)
{
    pitchNumberText(text, static_cast<double>(200.0f * x - 100.0f), "%+3.0f ct", "%3.0f ct");
}

void ConvTimeString(float x, std::string& text, Component*)
{
    QZ::DSP::formatNumber(text, "%2.1f ms", QZ::DSP::Dizuva2::centreMsOf(x));
}

void DizuvaAU::registerParameters()
{
    CompAudioBase::registerParameters();
    // The adaptor drives setParamWet, whatever its field name says.
    registerParameter<float>(&m_aDryAdaptorAdaptor, "Wet", "W", CONV::percent, true, false);
    registerParameter<float>(&m_aPedalAdaptorAdaptor, "Pedal", "Ped", CONV::percent, true, false);
    registerParameter<float>(&m_aDelayAdaptorAdaptor, "Delay", "Del", ConvTimeString, true, false);
    registerParameter<float>(&m_aMinShiftAdaptorAdaptor, "Min Shift", "MinS", ConvPitchString, true, false);
    registerParameter<float>(&m_aMaxShiftAdaptorAdaptor, "Max Shift", "MaxS", ConvPitchString, true, false);
    registerParameter<float>(&m_aMinDetuneAdaptorAdaptor, "Min Detune", "MinD", ConvDetuneString, true, false);
    registerParameter<float>(&m_aMaxDetuneAdaptorAdaptor, "Max Detune", "MaxD", ConvDetuneString, true, false);
    registerParameter<float>(&m_aFeedbackAdaptorAdaptor, "Feedback", "F", CONV::percent, true, false);
}

void DizuvaAU::initParameters()
{
    // 0.5 is the middle of the range: 48 x 0.5 - 24 = 0 semitones. The names must match the
    // registered ones exactly.
    findParameterByName("Min Shift")->setDefaultValue(0.5f);
    findParameterByName("Max Shift")->setDefaultValue(0.5f);
    findParameterByName("Feedback")->setDefaultValue(0.0f);
    findParameterByName("Wet")->setDefaultValue(1.0f);
}

void DizuvaAU::prepareStorage(DizuvaAudioData& data, float sampleRate)
{
    const int32_t frames = K::delayFramesFor(sampleRate);
    // The block holds frames times channels floats, while the kernel is told the frames alone.
    float* storage = m_aDelayMemory.reserve(static_cast<std::size_t>(frames) * K::kDelayChannels);
    data.m_aKernel.setDelayStorage(storage, frames);
    // The internal copy points at the same memory, so that a later byte copy
    // of it never reaches a released block.
    m_aInternalCopy.m_aKernel.setDelayStorage(storage, frames);
}

} // namespace QZ::VANE::COMP
