#include "src/components/QM5Delay/QM5DelayAU_COMP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/NoteSync_DSP.h"
#include "dsp/src/NumberText_DSP.h"

#include <cmath>

namespace QZ::VANE::COMP {

namespace {

// Marks a registered bool parameter as a two-state switch for the host.
void quadSwitch(ParameterBase* parameter)
{
    parameter->setFlag(ParameterBase::kSwitch, true);
}

} // namespace

// "On/Off" first, then the table's order. Display names and IDs stand as
// stored, also where they cross ("Treble" is the low-pass with the ID "HP",
// "Bass" the high-pass with "LP").
void QM5DelayAU::registerParameters()
{
    TapTempoAU::registerParameters();
    registerParameter<float>(&m_aTimeAdaptor, "Delay Time", "T", &QM5DelayAU::ConvTimeString, true, false);
    registerParameter<float>(&m_aDryAdaptor, "Wet", "W", CONV::percent, true, false);
    registerParameter<float>(&m_aFeedbackAdaptor, "Feedback", "F", CONV::percent, true, false);
    registerParameter<float>(&m_aDiffusionAdaptor, "Diffusion", "D", CONV::zero_to_ten, true, false);
    quadSwitch(registerParameter<bool>(&m_aTempoSyncAdaptor, "Tempo Sync", "TS", CONV::on_off, true, false));
    quadSwitch(registerParameter<bool>(&m_aInvertAdaptor, "Invert", "Inv", CONV::on_off, true, false));
    quadSwitch(registerParameter<bool>(&m_aDelaySyncAdaptor, "Delay Sync", "DS", CONV::on_off, true, false));
    registerParameter<float>(&m_aTrebleAdaptor, "Treble", "HP", &QM5DelayAU::ConvTreble, true, false);
    registerParameter<float>(&m_aBassAdaptor, "Bass", "LP", &QM5DelayAU::ConvBass, true, false);
    registerParameter<float>(&m_aModRateAdaptor, "Modulation Rate", "MRt", &QM5DelayAU::ConvModRate, true, false);
    registerParameter<float>(&m_aModDepthAdaptor, "Modulation Depth", "MDt", CONV::zero_to_ten, true, false);
    registerTimeTap();
    Parameter<bool>* mute = registerParameter<bool>(&m_aMuteInput, "Input Mute", "iM", CONV::on_off, true, false);
    quadSwitch(mute);
    mute->setVersionStamp(503021649); // added 05-03-02 16:49
}

void QM5DelayAU::initParameters()
{
    for (const char* name : {"Feedback", "Diffusion", "Modulation Depth"})
        findParameterByName(name)->setDefaultValue(0.0f);
}

float QM5DelayAU::delayTimeForTap(unsigned ms)
{
    const unsigned t = ms <= 4 ? 5u : (ms > 1612 ? 1612u : ms);
    return (std::sqrt(static_cast<float>(t) * 0.001f) - 0.07071068f) * 0.8339093f;
}

void QM5DelayAU::ConvTimeString(float x, std::string& text, Component* component)
{
    const float seconds = K::delayTimeFor(x);
    bool synced = false;
    if (component != nullptr && component->getAudio() != nullptr) {
        if (ParameterBase* sync = component->getAudio()->findParameterByName("Tempo Sync"))
            sync->getValue(synced);
    }
    if (synced)
        QZ::DSP::NoteSync::delayText(QZ::DSP::NoteSync::syncedDelay(seconds), text);
    else
        QZ::DSP::formatNumber(text, "%3.0f ms", 1000.0f * seconds);
}

// The unquantised rate, also in Delay Sync.
void QM5DelayAU::ConvModRate(float x, std::string& text, Component*)
{
    QZ::DSP::formatNumber(text, "%2.2f Hz", QZ::DSP::ExpTable::getFreqFromPitch(80.0f * x - 60.0f));
}

// The texts name pitches 120 x and 80 (1 - x) + 40, not the filters' own
// (80 x + 40 and 120 (1 - x)): they stand as the component has always shown them.
void QM5DelayAU::ConvTreble(float x, std::string& text, Component*)
{
    QZ::DSP::formatNumber(text, "%4.0f Hz", QZ::DSP::ExpTable::getFreqFromPitch(120.0f * x));
}

void QM5DelayAU::ConvBass(float x, std::string& text, Component*)
{
    QZ::DSP::formatNumber(text, "%4.0f Hz", QZ::DSP::ExpTable::getFreqFromPitch(80.0f * (1.0f - x) + 40.0f));
}

} // namespace QZ::VANE::COMP
