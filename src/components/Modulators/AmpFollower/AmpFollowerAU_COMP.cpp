/*
 * Sets up the amp follower's parameters, its modulator output and its side input, and hands each
 * audio block to the audio data's own doBuffer. The stringizers turn normalised parameter values
 * into display text only.
 */
#include "src/components/Modulators/AmpFollower/AmpFollowerAU_COMP.h"

#include "src/components/Modulators/InputTrigger_COMP.h"
#include "src/components/Modulators/ModifierTexts_COMP.h"

#include <cstdio>

namespace QZ::VANE::COMP {

void AmpFollowerAU::registerParameters()
{
    ModifierAU::registerParameters();
    registerParameter<float>(&m_aVolumeAdaptor, "Volume", "v", &AmpFollowerAU::volumeStringizer, true, false);
    registerParameter<float>(&m_aBiasAdaptor, "Offset", "o", &ModifierTexts::offset, true, false);
    registerParameter<float>(&m_aAttackAdaptor, "Attack", "a", &AmpFollowerAU::attackStringizer, true, false);
    registerParameter<float>(&m_aDecayAdaptor, "Decay", "d", &AmpFollowerAU::decayStringizer, true, false);
    setTimeParametersWereAdded(5, 10, 5, 10, 10);
}

void AmpFollowerAU::registerModulators()
{
    ModifierAU::registerModulators();
    registerModulator(&m_aModulator, "Input Level", "a");
}

void AmpFollowerAU::setupConnections()
{
    ModifierAU::setupConnections();
    Component* component = getComponent();
    // This and the later early returns leave inputs 2 and 3 as the base call left them.
    if (component == nullptr || component->getPrevComponent(true) == nullptr)
        return;
    QZ::VANE::AUDIO::RackBlocker blocker;
    D* target = audioData(blocker);
    if (target == nullptr)
        return;
    Component* analyser = InputTrigger::findAnalyser(*target);
    if (analyser == nullptr)
        return;
    ComponentAudioData* source = analyser->getAudioData(blocker);
    // The analyser's outputs 0 and 1 become inputs 2 and 3, or null when it has no audio data. The
    // blocker is held while the pointers change.
    for (int channel = 0; channel < 2; ++channel)
        target->m_pInputs[2 + channel] = source != nullptr ? source->virtualGetOutputPtr(channel) : nullptr;
}

int AmpFollowerAU::doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
{
    static_cast<D*>(data)->doBuffer(frames);
    return frames;
}

void AmpFollowerAU::volumeStringizer(float value, std::string& text, Component*)
{
    char buffer[64];
    // Linear in dB: 0 shows -20.0 dB, 0.5 shows 0.0 dB and 1 shows 20.0 dB.
    std::snprintf(buffer, sizeof buffer, "%3.1f dB", static_cast<double>(40.0f * value - 20.0f));
    text = buffer;
}

void AmpFollowerAU::attackStringizer(float value, std::string& text, Component*)
{
    // A higher value gives a lower note number: 0 maps to 83 and 1 to -36.
    ModifierTexts::timeOfNote(119.0f * (1.0f - value) - 36.0f, text);
}

void AmpFollowerAU::decayStringizer(float value, std::string& text, Component*)
{
    // The same slope as the attack but 40 notes lower, from 43 at 0 down to -76 at 1.
    ModifierTexts::timeOfNote(119.0f * (1.0f - value) - 76.0f, text);
}

} // namespace QZ::VANE::COMP
