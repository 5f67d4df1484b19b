// Audio Out's audio unit: limiter switch, master volume, limiting lamp, and
// the preset volume's "Preset Volume" and "Learn Volume", which act on the
// preset-volume component.
#pragma once

#include "src/components/AudioOut/AudioOutAudioData_COMP.h"
#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/DataSwitchAdaptor_COMP.h"
#include "src/components/Framework/KeptValueAdaptor_COMP.h"
#include "src/components/Framework/ReadOutAdaptor_COMP.h"

#include <atomic>

namespace QZ::VANE::COMP {

class AudioOutComponentAU : public DSPWrappingAU<AudioOutComponentAU, AudioOutAudioData> {
public:
    using D = AudioOutAudioData;

    void registerParameters() override;
    void initParameters() override;
    void onDatabaseSet() override;
    void onRecompile() override;
    void setSampleRate(float sampleRate, int controlPeriod) override;
    void resume() override;

    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames);
    static void onControlRate(ComponentAudioData* data, AudioSystemData* system);

private:
    // Aims the audio data at the rack's click bus.
    void connectClickBus(D& data);

    using m_aLimiterAdaptorAdaptor = KeptValueAdaptor<D, bool, &D::setLimiterOnOff>;
    // Passes the preset volume on and keeps it: the preset-volume component
    // is created after Audio Out and gets the value at every compilation,
    // so until it holds one the kept value is what the parameter reads.
    class m_aPresetVolumeAdaptorAdaptor : public ValueAdaptor<float> {
    public:
        void onValueChanged(ComponentAudioData* data, const float& v) override
        {
            m_aKept.store(v, std::memory_order_relaxed);
            static_cast<D*>(data)->setAmp(v);
        }
        float getRealValue(ComponentAudioData* data) override
        {
            float v = 0.0f;
            return static_cast<D*>(data)->readPresetVolume(v) ? v : m_aKept.load(std::memory_order_relaxed);
        }

    private:
        std::atomic<float> m_aKept{0.5f};
    };
    using m_aMasterAdaptorAdaptor = KeptValueAdaptor<D, float, &D::setMasterAmp>;
    using m_aLampAdaptorAdaptor = ReadOutAdaptor<D, &D::getLimiterLamp>;
    using m_aLearnVolumeAdaptorAdaptor = DataSwitchAdaptor<D, &D::learnVolume, &D::getLearnVolumeButtonState>;

    m_aLimiterAdaptorAdaptor m_aLimiterAdaptor;
    m_aPresetVolumeAdaptorAdaptor m_aPresetVolumeAdaptor;
    m_aMasterAdaptorAdaptor m_aMasterAdaptor;
    m_aLampAdaptorAdaptor m_aLampAdaptor;
    m_aLearnVolumeAdaptorAdaptor m_aLearnVolumeAdaptor;
};

} // namespace QZ::VANE::COMP
