// The audio unit of the cabinet head: its parameters ("On/Off", "Master
// Volume", "Learn Volume"), the buffer function that runs the cabinet kernel
// (or passes the signal through while no cabinet is active) and learns the
// master volume, and the link that hands the first cabinet's speaker load to
// the amplifier above.
#pragma once

#include "dsp/src/DelayMemory_DSP.h"
#include "src/components/CabinetHead/CabinetHeadAudioData_COMP.h"
#include "src/components/Framework/AudioComponentAU_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

class CabinetHeadAudio : public AudioComponentAU<CabinetHeadAudio, CabinetHeadAudioData> {
public:
    // "Master Volume": ignored while learning; reads back the learned value.
    class m_aMasterVolumeAdaptorAdaptor : public ValueAdaptor<float> {
    public:
        void onValueChanged(ComponentAudioData* data, const float& value) override
        {
            static_cast<CabinetHeadAudioData*>(data)->setMasterVol(value);
        }
        float getRealValue(ComponentAudioData* data) override
        {
            return static_cast<CabinetHeadAudioData*>(data)->getMasterVol();
        }
    };

    // "Learn Volume": starts or stops learning; reads off again when
    // learning ends by itself.
    class m_aLevelLearnAdaptorAdaptor : public ValueAdaptor<bool> {
    public:
        void onValueChanged(ComponentAudioData* data, const bool& on) override
        {
            static_cast<CabinetHeadAudioData*>(data)->learnVolume(on);
        }
        bool getRealValue(ComponentAudioData* data) override
        {
            return static_cast<CabinetHeadAudioData*>(data)->getLearnVolumeButtonState();
        }
    };

    // Version stamp of "Learn Volume": 2 March 2005, 16:48.
    static constexpr uint32_t kLearnVolumeStamp = 503021648;

    CabinetHeadAudio();

    void init() override;
    ControllerRateFunction getControllerRateFunction() const override { return &CabinetHeadAudio::onControlRate; }
    void registerParameters() override;
    void initParameters() override;
    // Finds the amplifier above and hands it the first cabinet's load.
    void onRecompile() override;
    void setSampleRate(float sampleRate, int controlPeriod) override;
    void suspend() override;
    void resume() override;
    // A new head starts from its own preset, never from an amplifier's.
    void loadFirstLocalPreset() override;

    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames);
    static void onControlRate(ComponentAudioData* data, AudioSystemData* system);

    // The kernel's master volume text; unchanged without a component.
    static void getMasterVolumeString(float value, std::string& text, Component* component);

private:
    // Runs f on the live audio data while plugged in, else the internal copy.
    template <class F>
    void withData(F f);

    m_aMasterVolumeAdaptorAdaptor m_aMasterVolumeAdaptor;
    m_aLevelLearnAdaptorAdaptor m_aLevelLearnAdaptor;
    // The kernel's input and room lines, sized once for the highest rate;
    // every copy of the audio data points into it.
    QZ::DSP::DelayMemory m_aLineMemory;
};

} // namespace QZ::VANE::COMP
