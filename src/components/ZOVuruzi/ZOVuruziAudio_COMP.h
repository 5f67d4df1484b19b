// The audio unit of the audio-signal foot controller: routes the host's
// inputs, runs the tone decoder and exposes its state as parameters.
#pragma once

#include "src/components/Framework/AudioComponentAU_COMP.h"
#include "src/components/Framework/LinearValueConverter_COMP.h"
#include "src/components/ZOVuruzi/ZOVuruziAudioData_COMP.h"

namespace QZ::VANE::COMP {

class ZOVuruziAudio : public AudioComponentAU<ZOVuruziAudio, ZOVuruziAudioData> {
public:
    using D = ZOVuruziAudioData;

    ControllerRateFunction getControllerRateFunction() const override { return &doControllerRate; }
    void registerParameters() override;
    void registerModulators() override {}
    void setSampleRate(float sampleRate, int controlPeriod) override;
    void resume() override;

    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames);
    static void doControllerRate(ComponentAudioData* data, AudioSystemData* system);

    // A bool field of the audio data (or of its channel state), read and
    // written whole as a relaxed atomic.
    class FlagAdaptor : public ValueAdaptor<bool> {
    public:
        using Field = bool& (*)(D&);
        explicit FlagAdaptor(Field field) : m_pField(field) {}
        void onValueChanged(ComponentAudioData* data, const bool& v) override;
        bool getRealValue(ComponentAudioData* data) override;

    private:
        Field m_pField;
    };
    class PedalAdaptor : public LinearValueConverter<float> {
    public:
        PedalAdaptor() : LinearValueConverter<float>(0.0f, 1.0f) {}
        void onValueChanged(ComponentAudioData* data, const float& v) override;
        float getRealValue(ComponentAudioData* data) override;
    };

private:
    // The live audio data under the caller's blocker.
    D* live(QZ::VANE::AUDIO::RackBlocker& blocker);
};

} // namespace QZ::VANE::COMP
