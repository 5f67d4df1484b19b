// The Treble Booster's audio unit: its parameters, each driving one setter of the
// kernel.
#pragma once

#include "src/components/Framework/KernelAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/TrebleBooster/TrebleBoosterAudioData_COMP.h"

namespace QZ::VANE::COMP {

class TrebleBoosterAU : public KernelAU<TrebleBoosterAU, TrebleBoosterAudioData> {
public:
    // One adaptor class per parameter.
    using m_aBoostAdapterAdaptor = KernelSetterAdaptor<TrebleBoosterAudioData, float, &QZ::DSP::VaneTrebleBooster::setParamBoost>;
    using m_aBrightAdapterAdaptor = KernelSetterAdaptor<TrebleBoosterAudioData, float, &QZ::DSP::VaneTrebleBooster::setParamBright>;

    void registerParameters() override;

private:
    m_aBoostAdapterAdaptor m_aBoostAdapter;
    m_aBrightAdapterAdaptor m_aBrightAdapter;
};

} // namespace QZ::VANE::COMP
