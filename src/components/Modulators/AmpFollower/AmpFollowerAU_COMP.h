// The input level follower's audio unit: "Volume", "Offset", "Attack" and
// "Decay"; the modulator "Input Level" ("a"). Its buffer function passes the
// audio through; its inputs 2 and 3 are the amp analyser's outputs.
#pragma once

#include "src/components/Framework/KeptValueAdaptor_COMP.h"
#include "src/components/Framework/Modulator_COMP.h"
#include "src/components/Modulators/AmpFollower/AmpFollowerAudioData_COMP.h"
#include "src/components/Modulators/ModifierAU_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

class AmpFollowerAU : public ModifierAU<AmpFollowerAU, AmpFollowerAudioData, AudioComponentAU> {
public:
    void registerParameters() override;
    void registerModulators() override;
    // The framework's connections, then inputs 2 and 3 from the amp
    // analyser: its outputs, or silence when it has no audio data.
    void setupConnections() override;

    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames);

    // "%3.1f dB" of 40v - 20; "%5.0f ms" of the attack and decay times.
    static void volumeStringizer(float value, std::string& text, Component* component);
    static void attackStringizer(float value, std::string& text, Component* component);
    static void decayStringizer(float value, std::string& text, Component* component);

private:
    using D = AmpFollowerAudioData;
    Modulator m_aModulator;
    KeptValueAdaptor<D, float, &D::setVolume> m_aVolumeAdaptor;
    KeptValueAdaptor<D, float, &D::setBias> m_aBiasAdaptor;
    KeptValueAdaptor<D, float, &D::setAttack> m_aAttackAdaptor;
    KeptValueAdaptor<D, float, &D::setDecay> m_aDecayAdaptor;
};

} // namespace QZ::VANE::COMP
