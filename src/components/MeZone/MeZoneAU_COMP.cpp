/*
 * Turns the pedal's ten normalised knob values into display text and registers the parameters
 * those knobs drive. The public text functions scale a value to decibels or to a pitch, then hand
 * it to one of two private formatters. registerParameters pairs each adaptor with its name, short
 * ID and text function, so the texts touch no audio state and run apart from the setters.
 */
#include "src/components/MeZone/MeZoneAU_COMP.h"

#include "dsp/src/ExpTable_DSP.h"

#include <cstdio>

namespace QZ::VANE::COMP {

namespace {

void mezoneDecibels(float dB, std::string& text)
{
    // The width of five counts the sign and pads on the left, so 0 gives " +0.0dB" and -20 gives
    // "-20.0dB".
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%+5.1fdB", static_cast<double>(dB));
    text = buffer;
}

void mezoneHertz(float note, std::string& text)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%4.0f Hz", static_cast<double>(QZ::DSP::ExpTable::getFreqFromPitch(note)));
    text = buffer;
}

} // namespace

void mezone_volume(float value, std::string& text, Component*)
{
    mezoneDecibels(40.0f * value - 20.0f, text);
}

void mezone_boost(float value, std::string& text, Component*)
{
    mezoneDecibels(30.0f * value - 15.0f, text);
}

void mezone_freq(float value, std::string& text, Component*)
{
    // Linear in pitch, hence exponential in frequency: 55.726 semitones are a ratio of 25, from
    // 200 Hz at 0 to 5000 Hz at 1.
    mezoneHertz(55.7262039f * value + 55.35f, text);
}

void mezone_dist(float value, std::string& text, Component*)
{
    mezoneDecibels(40.0f * value, text);
}

void mezone_prebass(float value, std::string& text, Component*)
{
    mezoneDecibels((value - 1.0f) * 48.0f, text);
}

void mezone_premid(float value, std::string& text, Component*)
{
    // One octave either way of 500 Hz: 0.5 gives pitch 71.21, and 0 and 1 lie 12 semitones below
    // and above it.
    mezoneHertz(24.0f * (value - 0.5f) + 71.2130966f, text);
}

void mezone_pretreble(float value, std::string& text, Component*)
{
    mezoneDecibels((value - 1.0f) * 40.0f, text);
}


// "On/Off" first, then the pedal's own parameters in their order: saved in
// presets and chunks, adaptors owned by the unit.
void MeZoneAU::registerParameters()
{
    KernelAU::registerParameters();
    registerParameter<float>(&m_aVolumeAdaptor, "Volume", "V", mezone_volume, true, false);
    registerParameter<float>(&m_aBassAdaptor, "Bass", "B", mezone_boost, true, false);
    registerParameter<float>(&m_aMidAdaptor, "Mid", "M", mezone_boost, true, false);
    registerParameter<float>(&m_aMidFreqAdaptor, "Mid Freq", "MF", mezone_freq, true, false);
    registerParameter<float>(&m_aTrebleAdaptor, "Treble", "T", mezone_boost, true, false);
    registerParameter<float>(&m_aDistortionAdaptor, "Distortion", "D", mezone_dist, true, false);
    registerParameter<float>(&m_aPreBassAdaptor, "Pre Bass", "PB", mezone_prebass, true, false);
    registerParameter<float>(&m_aPreMidQAdaptor, "Pre Mid-Q", "PQ", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aPreMidFreqAdaptor, "Pre Mid Freq", "PM", mezone_premid, true, false);
    registerParameter<float>(&m_aPreTrebleAdaptor, "Pre Treble", "PT", mezone_pretreble, true, false);
    setTimeParametersWereAdded(4, 12, 6, 10, 16);
}

} // namespace QZ::VANE::COMP
