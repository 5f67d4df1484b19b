// The flanger's audio unit: seven parameters on the three-mode kernel
// ("Lamp" only shows the LFO), the per-frame buffer routine, and the
// kernel's delay memory, which stays here, outside the byte-copied data.
#pragma once

#include "dsp/src/DelayMemory_DSP.h"
#include "src/components/FlangerTC/FlangerTCAudioData_COMP.h"
#include "src/components/Framework/AudioComponentAU_COMP.h"
#include "src/components/Framework/KernelAdaptor_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/Framework/LinearValueConverter_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

class FlangerTCAU : public AudioComponentAU<FlangerTCAU, FlangerTCAudioData> {
public:
    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames);

    void registerParameters() override;
    void initParameters() override;
    // The kernel's rate and line; nothing when the rate is unchanged.
    void setSampleRate(float sampleRate, int controlPeriod) override;
    // The lamp goes dark; resuming clears filters and line.
    void suspend() override;
    void resume() override;

    // "Chorus", "Pitch Modulation", "Flanger" by the mode the value selects.
    static void flanger_mode(float x, std::string& text, Component* component);
    // 0.1 x 100^x Hz, or a note value while "Sync" is on.
    static void flanger_rate(float x, std::string& text, Component* component);
    // "%4.2f" of 6x.
    static void flanger_intensity(float x, std::string& text, Component* component);
    static void flanger_width(float x, std::string& text, Component* component);

private:
    using K = QZ::DSP::FlangerTC;
    template <class Base, auto Setter>
    using Adaptor = KernelAdaptor<Base, FlangerTCAudioData, Setter>;

    static void sendMode(K& k, int mode);
    static void sendRate(K& k, float x);
    static void sendStereo(K& k, int on) { k.setStereo(on > 0); }
    static void sendSync(K& k, int on) { k.setSync(on > 0); }
    FlangerTCAudioData* audioData(QZ::VANE::AUDIO::RackBlocker& blocker);

    Adaptor<LinearValueConverter<int>, &FlangerTCAU::sendMode> m_aModeAdaptorAdaptor{0.0f, 2.0f};
    Adaptor<ValueAdaptor<float>, &FlangerTCAU::sendRate> m_aRateAdaptorAdaptor;
    KernelSetterAdaptor<FlangerTCAudioData, float, &K::setIntensity> m_aIntensityAdaptorAdaptor;
    KernelSetterAdaptor<FlangerTCAudioData, float, &K::setWidth> m_aWidthAdaptorAdaptor;
    Adaptor<ValueAdaptor<int>, &FlangerTCAU::sendStereo> m_aStereoAdaptorAdaptor;
    Adaptor<ValueAdaptor<int>, &FlangerTCAU::sendSync> m_aSyncAdaptorAdaptor;
    KernelLampAdaptor<FlangerTCAudioData, &K::getLFOLamp> m_aLampAdaptorAdaptor;

    QZ::DSP::DelayMemory m_aDelayMemory;
};

} // namespace QZ::VANE::COMP
