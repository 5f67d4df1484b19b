// The analog sequencer's audio unit: 16 step levels, "Slide", the note
// lengths and the pattern length; the modulator "Analog Sequencer" ("S").
#pragma once

#include "src/components/Framework/KeptValueAdaptor_COMP.h"
#include "src/components/Modulators/SequencerAU_COMP.h"
#include "src/components/Modulators/StepSequencer2/StepSequencer2AudioData_COMP.h"

namespace QZ::VANE::COMP {

class StepSequencer2AU : public SequencerAU<StepSequencer2AU, StepSequencer2AudioData> {
public:
    static constexpr const char* kModulatorName = "Analog Sequencer";

    StepSequencer2AU();

    void registerParameters() override;

private:
    using D = StepSequencer2AudioData;
    StepAdaptor<D, float, &D::setStepValue> m_aStepAdaptors[D::kMaxSteps];
    KeptValueAdaptor<D, float, &D::setAttack> m_aAttackAdaptor;
};

} // namespace QZ::VANE::COMP
