/*
 * Binds the analog sequencer's sixteen step levels and its slide to parameters. The constructor
 * gives each step adaptor its index, so that one setter, setStepValue, can serve all sixteen once
 * registerParameters has put them under their step names.
 */
#include "src/components/Modulators/StepSequencer2/StepSequencer2AU_COMP.h"

#include "src/components/Modulators/StepNames_COMP.h"

namespace QZ::VANE::COMP {

StepSequencer2AU::StepSequencer2AU()
{
    for (int i = 0; i < D::kMaxSteps; ++i)
        m_aStepAdaptors[i].setIndex(i);
}

void StepSequencer2AU::registerParameters()
{
    SequencerAU::registerParameters();
    for (int i = 0; i < D::kMaxSteps; ++i)
        registerParameter<float>(&m_aStepAdaptors[i], StepNames::name(i), StepNames::id(i), CONV::minus_one_to_one,
                                 true, false);
    registerParameter<float>(&m_aAttackAdaptor, "Slide", "a", &StepSequencer2AU::attackStringizer, true, false);
    registerPatternParameters(false);
    setTimeParametersWereAdded(5, 10, 5, 10, 14);
}

} // namespace QZ::VANE::COMP
