// The tremolo's audio unit: eight parameters on the kernel (the "Lamp" only
// shows the LFO), the rate text that follows the live sync switch.
#pragma once

#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/KernelAdaptor_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/Tremolo/TremoloAudioData_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

class TremoloAU : public DSPWrappingAU<TremoloAU, TremoloAudioData> {
public:
    void registerParameters() override;

    // "%3.2f Hz" free, a note value synced; without a component the text stays.
    static void getRateString(float x, std::string& text, Component* component);

private:
    using K = QZ::DSP::VaneTremolo;
    template <auto Setter>
    using FloatAdaptor = KernelSetterAdaptor<TremoloAudioData, float, Setter>;
    template <auto Setter>
    using BoolAdaptor = KernelSetterAdaptor<TremoloAudioData, bool, Setter>;

    FloatAdaptor<&K::setParamIntens> m_aIntensityAdaptorAdaptor;
    FloatAdaptor<&K::setParamRate> m_aRateAdaptorAdaptor;
    BoolAdaptor<&K::setParamTempoSync> m_aTempoSyncAdaptorAdaptor;
    // "Pan" is the stereo switch: the left channel gets the mirrored envelope.
    BoolAdaptor<&K::setParamStereo> m_aPanAdaptorAdaptor;
    FloatAdaptor<&K::setParamWidth> m_aWidthAdaptorAdaptor;
    FloatAdaptor<&K::setParamUp> m_aUpAdaptorAdaptor;
    FloatAdaptor<&K::setParamDown> m_aDownAdaptorAdaptor;
    KernelLampAdaptor<TremoloAudioData, &K::displayLfoLamp> m_aLampAdaptorAdaptor;
};

} // namespace QZ::VANE::COMP
