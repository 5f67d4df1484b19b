// The AutoFilter's audio unit: nine parameters, each passed to its kernel
// setter unchanged. A new filter sweeps up, without offset, fully wet.
#pragma once

#include "src/components/AutoFilter/AutoFilterAudioData_COMP.h"
#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

void ConvAttack(float x, std::string& text, Component* component);  // "%5.1fms", 5 .. 80 ms
void ConvRelease(float x, std::string& text, Component* component); // "%5.1fms", 50 .. 800 ms

class AutoFilterAU : public DSPWrappingAU<AutoFilterAU, AutoFilterAudioData> {
public:
    void registerParameters() override;
    void initParameters() override;

private:
    using K = QZ::DSP::AutoFilter;
    template <auto Setter>
    using FloatAdaptor = KernelSetterAdaptor<AutoFilterAudioData, float, Setter>;

    FloatAdaptor<&K::setParamSens> m_aSensAdaptorAdaptor;
    KernelSetterAdaptor<AutoFilterAudioData, bool, &K::setParamUpDown> m_aUpDownAdaptorAdaptor;
    FloatAdaptor<&K::setParamRange> m_aRangeAdaptorAdaptor;
    FloatAdaptor<&K::setParamPeak> m_aPeakAdaptorAdaptor;
    FloatAdaptor<&K::setParamMode> m_aModeAdaptorAdaptor;
    FloatAdaptor<&K::setParamAttack> m_aAttackAdaptorAdaptor;
    FloatAdaptor<&K::setParamRelease> m_aReleaseAdaptorAdaptor;
    FloatAdaptor<&K::setParamBias> m_aBiasAdaptorAdaptor;
    FloatAdaptor<&K::setParamWet> m_aWetAdaptorAdaptor;
};

} // namespace QZ::VANE::COMP
