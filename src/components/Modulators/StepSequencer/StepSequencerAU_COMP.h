// The step sequencer's audio unit: 16 step switches, gate width, attack,
// decay, offset, legato, the note lengths and the pattern length; the
// modulator "Step Sequencer" ("S").
#pragma once

#include "src/components/Framework/KeptValueAdaptor_COMP.h"
#include "src/components/Modulators/SequencerAU_COMP.h"
#include "src/components/Modulators/StepSequencer/StepSequencerAudioData_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

class StepSequencerAU : public SequencerAU<StepSequencerAU, StepSequencerAudioData> {
public:
    static constexpr const char* kModulatorName = "Step Sequencer";

    StepSequencerAU();

    void registerParameters() override;

    // "%3.0f %%" of the gate part; "%5.0f ms" of the decay time; "%1.2f" of
    // the offset v - 1.
    static void widthStringizer(float value, std::string& text, Component* component);
    static void decayStringizer(float value, std::string& text, Component* component);
    static void offsetStringizer(float value, std::string& text, Component* component);

private:
    using D = StepSequencerAudioData;
    StepAdaptor<D, bool, &D::setStep> m_aStepAdaptors[D::kMaxSteps];
    KeptValueAdaptor<D, float, &D::setWidth> m_aWidthAdaptor;
    KeptValueAdaptor<D, float, &D::setAttack> m_aAttackAdaptor;
    KeptValueAdaptor<D, float, &D::setDecay> m_aDecayAdaptor;
    KeptValueAdaptor<D, float, &D::setBias> m_aBiasAdaptor;
    KeptValueAdaptor<D, bool, &D::setCont> m_aContAdaptor;
};

} // namespace QZ::VANE::COMP
