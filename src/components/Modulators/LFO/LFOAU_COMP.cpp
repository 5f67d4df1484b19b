/*
 * Publishes the LFO's parameters and its modulator and turns parameter values into display text.
 * The adaptors given at registration carry changes into LFOAudioData. The text functions are
 * static and repeat the scaling used by SyncHelper, so a change to either formula has to be made
 * in both places.
 */
#include "src/components/Modulators/LFO/LFOAU_COMP.h"

#include "dsp/src/NoteSync_DSP.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace QZ::VANE::COMP {

LFOAU::LFOAU() = default;

void LFOAU::registerParameters()
{
    ModifierAU::registerParameters();
    registerParameter<bool>(&m_aPolarityAdaptor, "Polarity", "p", CONV::on_off, true, false);
    registerParameter<bool>(&m_aTempoSyncAdaptor, "Tempo Sync", "ts", CONV::on_off, true, false);
    Parameter<bool>* trigger = registerParameter<bool>(&m_aTriggerAdaptor, "Trigger", "tR", CONV::on_off, false, false);
    trigger->setFlag(ParameterBase::kMomentary, true);
    registerParameter<int>(&m_aWaveformAdaptor, "Waveform", "w", &LFOAU::waveformStringizer, true, false);
    registerParameter<float>(&m_aRateAdaptor, "Rate", "rt", &LFOAU::rateStringizer, true, false);
    registerParameter<float>(&m_aPhaseOffsetAdaptor, "Start Phase", "sp", &LFOAU::phaseStringizer, true, false);
    Parameter<bool>* autoTrigger =
        registerParameter<bool>(&m_aAutoTriggerAdaptor, "Auto Trigger", "at", CONV::on_off, true, false);
    autoTrigger->setFlag(ParameterBase::kAutomatable, false);
    autoTrigger->setDefaultValue(true);
    setTimeParametersWereAdded(5, 10, 5, 10, 11);
}

void LFOAU::registerModulators()
{
    ModifierAU::registerModulators();
    registerModulator(&m_aModulator, "LFO", "l");
}

void LFOAU::initParameters()
{
    ModifierAU::initParameters();
    // Set again after the base class has run, so the default stays on; LFOAudioData itself starts
    // with the automatic trigger off.
    findParameterByID("at")->setDefaultValue(true);
}

void LFOAU::waveformStringizer(float value, std::string& text, Component*)
{
    static const char* const c_names[] = {"Sine", "Triangle", "Square", "Sawtooth", "Random"};
    const float scaled = 4.0f * value;
    text.clear();
    // The limits keep the rounded index within 0..4, and NaN fails them and leaves the text empty.
    // For example 0.5 scales to 2 and reads "Square".
    if (scaled > -0.5f && scaled < 4.5f)
        text = c_names[QZ::GP::roundHalfEvenToInt32(scaled)];
}

void LFOAU::rateStringizer(float value, std::string& text, Component* component)
{
    text = "0.0 Hz";
    if (component == nullptr)
        return;
    // Declared ahead of the data pointer so that it outlives each use of it.
    QZ::VANE::AUDIO::RackBlocker blocker;
    const auto* data = static_cast<const LFOAudioData*>(component->getAudioData(blocker));
    if (data == nullptr)
        return;
    const SyncHelper& oscillator = data->getOscillator();
    if (!oscillator.isTempoSync()) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%3.2f Hz", static_cast<double>(oscillator.getFrequency()));
        text = buffer;
        return;
    }
    // A value of -1 asks for the note now in effect; others are converted as in
    // SyncHelper::setSpeed, so 0.5 gives -56.10259.
    const float note = value == -1.0f ? oscillator.getRateNote() : 120.0f * value - 116.10259f;
    QZ::DSP::NoteSync::rateText(QZ::DSP::NoteSync::syncedRate(note), text);
}

void LFOAU::phaseStringizer(float value, std::string& text, Component*)
{
    float p = 2.0f * value - 1.0f;
    // NaN is caught first because std::clamp would let it through. A value of 0.75 gives 0.5,
    // shown as "90.0 Degree".
    p = std::isnan(p) ? 0.0f : std::clamp(p, -1.0f, 1.0f);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%3.1f Degree", static_cast<double>(180.0f * p));
    text = buffer;
}

} // namespace QZ::VANE::COMP
