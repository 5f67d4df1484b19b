// The Daruz Uvi's audio unit: seventeen parameters, each driving one setter
// of the kernel, and the memory of the kernel's spring reverb.
#pragma once

#include "dsp/src/DelayMemory_DSP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/Framework/TubeAmpAU_COMP.h"
#include "src/components/Fender/FenderAudioData_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

// "%.3g s" of the reverb's decay 10^(3x - 1) s: 0.1 s at 0, 3.16 s at 0.5,
// 100 s at 1.
void fender_reverb_time(float x, std::string& text, Component* component);

class FenderAU : public TubeAmpAU<FenderAU, FenderAudioData> {
public:
    using K = QZ::DSP::VaneFender;
    // One adaptor class per parameter, in the order of registration.
    using m_aVolumeAdapterAdaptor = KernelSetterAdaptor<FenderAudioData, float, &K::setParamVolume>;
    using m_aBrightAdapterAdaptor = KernelSetterAdaptor<FenderAudioData, bool, &K::setParamBright>;
    using m_aBassAdapterAdaptor = KernelSetterAdaptor<FenderAudioData, float, &K::setParamBass>;
    using m_aMidAdapterAdaptor = KernelSetterAdaptor<FenderAudioData, float, &K::setParamMid>;
    using m_aTrebleAdapterAdaptor = KernelSetterAdaptor<FenderAudioData, float, &K::setParamTreble>;
    using m_aVariacAdapterAdaptor = KernelSetterAdaptor<FenderAudioData, float, &K::setParamVariac>;
    using m_aSagAdapterAdaptor = KernelSetterAdaptor<FenderAudioData, float, &K::setParamSag>;
    using m_aResponseAdapterAdaptor = KernelSetterAdaptor<FenderAudioData, float, &K::setParamResponse>;
    using m_aBiasAdapterAdaptor = KernelSetterAdaptor<FenderAudioData, float, &K::setParamBias>;
    using m_aHzAdapterAdaptor = KernelSetterAdaptor<FenderAudioData, bool, &K::setParamHz>;
    using m_aReverbLevelAdapterAdaptor = KernelSetterAdaptor<FenderAudioData, float, &K::setParamReverbLevel>;
    using m_aReverbOnAdapterAdaptor = KernelSetterAdaptor<FenderAudioData, bool, &K::setParamReverbOn>;
    using m_aReverbTimeAdapterAdaptor = KernelSetterAdaptor<FenderAudioData, float, &K::setParamReverbTime>;
    using m_aReverbSizeAdapterAdaptor = KernelSetterAdaptor<FenderAudioData, float, &K::setParamReverbSize>;
    using m_aVibIntensityAdapterAdaptor = KernelSetterAdaptor<FenderAudioData, float, &K::setParamVibIntens>;
    using m_aVibSpeedAdapterAdaptor = KernelSetterAdaptor<FenderAudioData, float, &K::setParamVibSpeed>;
    using m_aVibOnAdapterAdaptor = KernelSetterAdaptor<FenderAudioData, bool, &K::setParamVibratoOn>;

    void registerParameters() override;
    void initParameters() override;
    // The reverb's memory is sized for the new rate before the rate reaches
    // the kernel.
    void setSampleRate(float sampleRate, int controlPeriod) override;

    FenderAudioData& internalCopy() { return m_aInternalCopy; }
    const QZ::DSP::DelayMemory& reverbMemory() const { return m_aReverbMemory[m_iReverbMemory]; }

private:
    m_aVolumeAdapterAdaptor m_aVolumeAdapter;
    m_aBrightAdapterAdaptor m_aBrightAdapter;
    m_aBassAdapterAdaptor m_aBassAdapter;
    m_aMidAdapterAdaptor m_aMidAdapter;
    m_aTrebleAdapterAdaptor m_aTrebleAdapter;
    m_aVariacAdapterAdaptor m_aVariacAdapter;
    m_aSagAdapterAdaptor m_aSagAdapter;
    m_aResponseAdapterAdaptor m_aResponseAdapter;
    m_aBiasAdapterAdaptor m_aBiasAdapter;
    m_aHzAdapterAdaptor m_aHzAdapter;
    m_aReverbLevelAdapterAdaptor m_aReverbLevelAdapter;
    m_aReverbOnAdapterAdaptor m_aReverbOnAdapter;
    m_aReverbTimeAdapterAdaptor m_aReverbTimeAdapter;
    m_aReverbSizeAdapterAdaptor m_aReverbSizeAdapter;
    m_aVibIntensityAdapterAdaptor m_aVibIntensityAdapter;
    m_aVibSpeedAdapterAdaptor m_aVibSpeedAdapter;
    m_aVibOnAdapterAdaptor m_aVibOnAdapter;

    // The kernel takes a new rate (and the springs' new place) at its next
    // control tick, so the block it used until then stays allocated: a new
    // size goes into the other block, and a block is freed only when the
    // one after it is replaced.
    QZ::DSP::DelayMemory m_aReverbMemory[2];
    int m_iReverbMemory = 0;
};

} // namespace QZ::VANE::COMP
