/*
 * Registers the tremolo's parameters on adaptors that call the kernel's setters, and takes the
 * rate's text from the kernel.
 */
#include "src/components/Tremolo/TremoloAU_COMP.h"

namespace QZ::VANE::COMP {

void TremoloAU::registerParameters()
{
    CompAudioBase::registerParameters();
    registerParameter<float>(&m_aWidthAdaptorAdaptor, "Width", "Wdt", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aRateAdaptorAdaptor, "Rate", "Rt", &TremoloAU::getRateString, true, false);
    registerParameter<bool>(&m_aTempoSyncAdaptorAdaptor, "TempoSync", "Ts", CONV::on_off, true, false);
    registerParameter<bool>(&m_aPanAdaptorAdaptor, "Pan", "Pan", CONV::left_to_right, true, false);
    registerParameter<float>(&m_aIntensityAdaptorAdaptor, "Intensity", "Int", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aDownAdaptorAdaptor, "Down", "Dn", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aUpAdaptorAdaptor, "Up", "Up", CONV::zero_to_ten, true, false);
    Parameter<float>* lamp =
        registerParameter<float>(&m_aLampAdaptorAdaptor, "Lamp", "Lmp", CONV::zero_to_ten, true, false);
    // The lamp is registered like a setting, but its adaptor reads the kernel's LFO, so it is
    // marked as display only.
    makeDisplayOnly(lamp);
    // The lookup goes by the short ID given above and its result is used at once, so "TempoSync"
    // has to be registered before this line.
    findParameterByID("Ts")->setFlag(ParameterBase::kSwitch, true);
    lamp->setFlag(ParameterBase::kSwitch, true);
}

void TremoloAU::getRateString(float x, std::string& text, Component* component)
{
    kernelText<TremoloAudioData, &K::getRateString>(x, text, component);
}

} // namespace QZ::VANE::COMP
