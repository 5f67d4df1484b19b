// Definitions of SequencerAU (included by its header).
#include "src/components/Modulators/ModifierTexts_COMP.h"

namespace QZ::VANE::COMP {

template <class AU, class D>
void SequencerAU<AU, D>::registerPatternParameters(bool buttonsAutomatable)
{
    const auto noModulation = [](ParameterBase* p) { p->setFlag(ParameterBase::kModulatable, false); };
    noModulation(this->template registerParameter<int>(&m_aNoteLength4Adaptor, "4th", "4", CONV::on_off, true, false));
    noModulation(this->template registerParameter<int>(&m_aNoteLength8Adaptor, "8th", "8", CONV::on_off, true, false));
    noModulation(this->template registerParameter<int>(&m_aNoteLength16Adaptor, "16th", "16", CONV::on_off, true, false));
    noModulation(this->template registerParameter<int>(&m_aNoteLength32Adaptor, "32th", "32", CONV::on_off, true, false));
    // The default (16 steps) is set here too, so that the host sees it.
    this->template registerParameter<int>(&m_aNumStepsAdaptor, "Num Steps", "ns", CONV::lexical, true, false)
        ->setDefaultValue(D::kMaxSteps);
    ParameterBase* plus =
        this->template registerParameter<bool>(&m_aStepsPlusAdaptor, "Increment Steps", "is", CONV::on_off, true, false);
    ParameterBase* minus =
        this->template registerParameter<bool>(&m_aStepsMinusAdaptor, "Decrement Steps", "ds", CONV::on_off, true, false);
    plus->setFlag(ParameterBase::kAutomatable, buttonsAutomatable);
    minus->setFlag(ParameterBase::kAutomatable, buttonsAutomatable);
}

template <class AU, class D>
void SequencerAU<AU, D>::attackStringizer(float value, std::string& text, Component*)
{
    ModifierTexts::timeOfNote((1.0f - value) * 100.0f - 40.0f, text);
}

} // namespace QZ::VANE::COMP
