// Audio In's audio unit: the channel switches (kept in the audio-tone foot
// controller's data), the input volume with learning, the gate with its
// threshold, learning and lamp.
#pragma once

#include "src/components/AudioIn/AudioInAudioData_COMP.h"
#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/DataSwitchAdaptor_COMP.h"
#include "src/components/Framework/DataValueAdaptor_COMP.h"
#include "src/components/Framework/KeptValueAdaptor_COMP.h"
#include "src/components/Framework/LinearValueConverter_COMP.h"
#include "src/components/Framework/ReadOutAdaptor_COMP.h"

namespace QZ::VANE::COMP {

class AudioInComponentAU : public DSPWrappingAU<AudioInComponentAU, AudioInAudioData> {
public:
    using D = AudioInAudioData;

    void registerParameters() override;
    void initParameters() override;
    void onDatabaseSet() override;
    void onRecompile() override;
    void setSampleRate(float sampleRate, int controlPeriod) override;
    // Also notes whether anything feeds Audio In (else it reads the host).
    void setupConnections() override;

    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames);
    static void onControlRate(ComponentAudioData* data, AudioSystemData* system);

private:
    // The audio-tone controller's audio unit, null while the rack has none.
    ComponentAudio* findController() const;

    // The threshold's real range is 0 .. 2/3 of the kernel's range (-80 dB .. -20 dB).
    class m_aThresholdAdaptorAdaptor : public LinearValueConverter<float> {
    public:
        m_aThresholdAdaptorAdaptor() : LinearValueConverter<float>(0.0f, 0.6666667f) {}
        void onValueChanged(ComponentAudioData* data, const float& t) override { static_cast<D*>(data)->setThreshold(t); }
        float getRealValue(ComponentAudioData* data) override { return static_cast<D*>(data)->getThreshold(); }
    };
    using m_aLeftAdaptorAdaptor = DataSwitchAdaptor<D, &D::setLeftChannel, &D::getLeftChannel>;
    using m_aRightAdaptorAdaptor = DataSwitchAdaptor<D, &D::setRightChannel, &D::getRightChannel>;
    using m_aBothAdaptorAdaptor = DataSwitchAdaptor<D, &D::setBothChannels, &D::getBothChannels>;
    using m_aAutoAdaptorAdaptor = DataSwitchAdaptor<D, &D::setAutoChannel, &D::getAutoChannel>;
    using m_aStompdeskAdaptorAdaptor = DataSwitchAdaptor<D, &D::setStompdeskOnOff, &D::getStompdeskOnOff>;
    using m_aVolumeAdaptorAdaptor = DataValueAdaptor<D, &D::setAmp, &D::getAmp>;
    using m_aGateAdaptorAdaptor = KeptValueAdaptor<D, bool, &D::setGate>;
    using m_aLampAdaptorAdaptor = ReadOutAdaptor<D, &D::displayGateLamp>;
    using m_aLearnAdaptorAdaptor = DataSwitchAdaptor<D, &D::learnThreshold, &D::getLearnButtonState>;
    using m_aLearnVolumeAdaptorAdaptor = DataSwitchAdaptor<D, &D::learnVolume, &D::getLearnVolumeState>;

    m_aLeftAdaptorAdaptor m_aLeftAdaptor;
    m_aRightAdaptorAdaptor m_aRightAdaptor;
    m_aBothAdaptorAdaptor m_aBothAdaptor;
    m_aAutoAdaptorAdaptor m_aAutoAdaptor;
    m_aStompdeskAdaptorAdaptor m_aStompdeskAdaptor;
    m_aVolumeAdaptorAdaptor m_aVolumeAdaptor;
    m_aGateAdaptorAdaptor m_aGateAdaptor;
    m_aLampAdaptorAdaptor m_aLampAdaptor;
    m_aThresholdAdaptorAdaptor m_aThresholdAdaptor;
    m_aLearnAdaptorAdaptor m_aLearnAdaptor;
    m_aLearnVolumeAdaptorAdaptor m_aLearnVolumeAdaptor;
};

} // namespace QZ::VANE::COMP
