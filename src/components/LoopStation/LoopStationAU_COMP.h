// The Loop Machine's audio unit: its parameters (buttons, lamps, volumes and
// switches), each tied to the audio data by an adaptor, the buffer and
// control-rate functions, and rate changes, suspend and resume passed on to
// the audio data.
//
// Adaptors come in three kinds: storing ones keep the last value and pass it
// on; reading ones (Multiply Overdub, Auto Start Record) pass it on and read
// the audio data's setting back; lamps ignore writes and read a value the
// audio data computes at that moment.
#pragma once

#include "src/components/Framework/AudioComponentAU_COMP.h"
#include "src/components/Framework/KeptValueAdaptor_COMP.h"
#include "src/components/Framework/ReadOutAdaptor_COMP.h"
#include "src/components/LoopStation/LoopStationAudioData_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

class LoopStationAU : public AudioComponentAU<LoopStationAU, LoopStationAudioData> {
public:
    // The parameters' version stamp (yy mm dd hh mi).
    static constexpr uint32_t kStamp = 503161124;

    LoopStationAU() = default;
    ~LoopStationAU() override = default;

    ControllerRateFunction getControllerRateFunction() const override { return &onControlRate; }
    void registerParameters() override;
    void setupConnections() override;
    void setSampleRate(float sampleRate, int controlPeriod) override;
    void suspend() override;
    void resume() override;
    void initParameters() override;

    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames);
    static void onControlRate(ComponentAudioData* data, AudioSystemData* system);

    // Texts: "Playing", "Recording" or "Overdubbing" (unchanged when
    // stopped); "Stop" or "New"; "Loop A" or "Loop B". The first two read
    // "don't know" without a component.
    static void playRecDubStringizer(float value, std::string& text, Component* component);
    static void stopNewStringizer(float value, std::string& text, Component* component);
    static void loopSelectStringizer(float value, std::string& text, Component* component);

private:
    using D = LoopStationAudioData;

    // A setting the audio data keeps itself: written through, read back.
    template <bool (D::*Get)() const, void (D::*Set)(bool)>
    class ReadingAdaptor : public ValueAdaptor<bool> {
    public:
        void onValueChanged(ComponentAudioData* data, const bool& value) override
        {
            (static_cast<D*>(data)->*Set)(value);
        }
        bool getRealValue(ComponentAudioData* data) override { return (static_cast<const D*>(data)->*Get)(); }
    };

    D* audioData(QZ::VANE::AUDIO::RackBlocker& blocker) { return static_cast<D*>(getInternalAudioData(blocker)); }

    KeptValueAdaptor<D, bool, &D::setRecordPlayOverdub> m_aRecordPlayOverdubAdaptor;
    KeptValueAdaptor<D, bool, &D::setStopNew> m_aStopNewAdaptor;
    ReadOutAdaptor<D, &D::getPlayLamp> m_aPlayLampAdaptor;
    ReadOutAdaptor<D, &D::getRecordLamp> m_aRecordLampAdaptor;
    ReadOutAdaptor<D, &D::getOverdubLamp> m_aOverdubLampAdaptor;
    ReadOutAdaptor<D, &D::getIsEmpty> m_aEmptyLampAdaptor;
    ReadOutAdaptor<D, &D::getBeat> m_aBeatLampAdaptor;
    KeptValueAdaptor<D, bool, &D::doUndo> m_aUndoAdaptor;
    KeptValueAdaptor<D, bool, &D::doRedo> m_aRedoAdaptor;
    KeptValueAdaptor<D, float, &D::setRecordVolume> m_aRecordVolumeAdaptor;
    KeptValueAdaptor<D, float, &D::setPlaybackVolume> m_aPlaybackVolumeAdaptor;
    KeptValueAdaptor<D, bool, &D::setReverse> m_aReverseAdaptor;
    ReadingAdaptor<&D::getMultiplyOverdub, &D::setMultiplyOverdub> m_aMultiplyOverdubAdaptor;
    KeptValueAdaptor<D, bool, &D::setSync> m_aSyncAdaptor;
    ReadingAdaptor<&D::getAutoStart, &D::setAutoStart> m_aAutoStartAdaptor;
    KeptValueAdaptor<D, float, &D::setRecordPan> m_aRecordPanAdaptor;
    KeptValueAdaptor<D, bool, &D::doPhraseSelect> m_aPhraseSelectAdaptor;
    KeptValueAdaptor<D, bool, &D::setBeatLamp> m_aBeatLampOnOffAdaptor;
};

} // namespace QZ::VANE::COMP
