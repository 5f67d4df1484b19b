// The part of the two step sequencers' audio units that is alike: the note
// lengths, the pattern length with its buttons, the modulator and the
// smoothing-time text.
#pragma once

#include "src/components/Framework/Modulator_COMP.h"
#include "src/components/Modulators/ModifierAU_COMP.h"
#include "src/components/Modulators/ModifierAdaptors_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

template <class AU, class D>
class SequencerAU : public ModifierAU<AU, D> {
public:
    void registerModulators() override
    {
        ModifierAU<AU, D>::registerModulators();
        this->registerModulator(&m_aModulator, AU::kModulatorName, "S");
    }

    void initParameters() override
    {
        ModifierAU<AU, D>::initParameters();
        this->findParameterByID("ns")->setDefaultValue(D::kMaxSteps);
    }

    // "%5.0f ms" of the attack (or slide) time 1000 / Exp((1 - v) 100 - 40).
    static void attackStringizer(float value, std::string& text, Component* component);

protected:
    // "4th" .. "32th" (never modulated), "Num Steps", "Increment Steps" and
    // "Decrement Steps", whose buttons reach controllers and the host when
    // buttonsAutomatable is set.
    void registerPatternParameters(bool buttonsAutomatable);

private:
    Modulator m_aModulator;
    NoteLengthAdaptor<D, 1> m_aNoteLength4Adaptor;
    NoteLengthAdaptor<D, 2> m_aNoteLength8Adaptor;
    NoteLengthAdaptor<D, 4> m_aNoteLength16Adaptor;
    NoteLengthAdaptor<D, 8> m_aNoteLength32Adaptor;
    DataRangeAdaptor<D, &D::setNumSteps, &D::getNumSteps> m_aNumStepsAdaptor{1.0f, static_cast<float>(D::kMaxSteps)};
    PressAdaptor<D, &D::incrementSteps> m_aStepsPlusAdaptor;
    PressAdaptor<D, &D::decrementSteps> m_aStepsMinusAdaptor;
};

} // namespace QZ::VANE::COMP

#include "src/components/Modulators/SequencerAU_COMP.inl"
