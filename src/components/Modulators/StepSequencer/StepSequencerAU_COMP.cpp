/*
 * Binds the step sequencer's switches and knobs to setters of its audio data through adaptors and
 * turns knob values into display text. The shared sequencer parameters are registered first, the
 * note length and pattern controls last. The text functions repeat the formulas of the audio
 * data's setters, so both must change together.
 */
#include "src/components/Modulators/StepSequencer/StepSequencerAU_COMP.h"

#include "src/components/Modulators/ModifierTexts_COMP.h"
#include "src/components/Modulators/StepNames_COMP.h"

#include <cstdio>

namespace QZ::VANE::COMP {

StepSequencerAU::StepSequencerAU()
{
    // Each adaptor needs its own index, as all sixteen share the one setter setStep.
    for (int i = 0; i < D::kMaxSteps; ++i)
        m_aStepAdaptors[i].setIndex(i);
}

void StepSequencerAU::registerParameters()
{
    SequencerAU::registerParameters();
    for (int i = 0; i < D::kMaxSteps; ++i)
        registerParameter<bool>(&m_aStepAdaptors[i], StepNames::name(i), StepNames::id(i), CONV::on_off, true, false);
    registerParameter<float>(&m_aWidthAdaptor, "Width", "w", &StepSequencerAU::widthStringizer, true, false);
    registerParameter<float>(&m_aAttackAdaptor, "Attack", "a", &StepSequencerAU::attackStringizer, true, false);
    registerParameter<float>(&m_aDecayAdaptor, "Decay", "d", &StepSequencerAU::decayStringizer, true, false);
    registerParameter<float>(&m_aBiasAdaptor, "Offset", "o", &StepSequencerAU::offsetStringizer, true, false);
    registerParameter<bool>(&m_aContAdaptor, "Legato", "c", CONV::on_off, true, false);
    registerPatternParameters(true);
    setTimeParametersWereAdded(5, 10, 5, 10, 13);
}

void StepSequencerAU::widthStringizer(float value, std::string& text, Component*)
{
    // Same mapping as setWidth: 0 shows 2 %, 0.5 shows 50 % and 1 shows 98 %.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%3.0f %%", static_cast<double>((0.96f * value + 0.02f) * 100.0f));
    text = buffer;
}

void StepSequencerAU::decayStringizer(float value, std::string& text, Component*)
{
    // Must match setDecay: value 0 gives 60 and value 1 gives -50.
    ModifierTexts::timeOfNote((1.0f - value) * 110.0f - 50.0f, text);
}

void StepSequencerAU::offsetStringizer(float value, std::string& text, Component* component)
{
    ModifierTexts::offset(value, text, component);
}

} // namespace QZ::VANE::COMP
