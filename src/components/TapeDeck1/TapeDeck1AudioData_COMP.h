// The head tape deck's audio data: two inputs (the signal entering the
// rack), four outputs (0-1 into the rack, 2-3 around it to the tail deck),
// the engine, and tempo, transpose and tune of the time-stretch stage.
#pragma once

#include "src/components/Framework/ComponentAudioDataBase_COMP.h"
#include "src/components/Framework/TimeStretchSwitch_COMP.h"
#include "src/components/TapeDeck/TapeDeckBase_COMP.h"

#include <cstdint>

namespace QZ::VANE::COMP {

class TapeDeck1AudioData : public ComponentAudioDataBase<2, 4>, public TapeDeckBase, public TimeStretchSwitch {
public:
    TapeDeck1AudioData();

    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}
    QZ::VANE::DB::Database* getDatabase() const override { return getDatabasePtr(); }
    // Every opened file and new recording starts at normal tempo and pitch.
    void onOpen() override;

    int getSpeed() const { return loadInt(m_iSpeed); }
    int getPitch() const { return loadInt(m_iPitch); }
    int getTune() const { return loadInt(m_iTune); }
    // Tempo in percent (50..150): stretch factor 2 - percent / 100.
    void setSpeed(int percent);
    void setPitch(int semitones);
    void setTune(int cents);
    // Pitch factor 2^((transpose + tune / 100) / 12).
    void updatePitch();
    // The "Insert Position" value: false plays into the rack, true around it.
    void setInsertAtInput(bool aroundTheRack) { std::atomic_ref<bool>(m_bInsertAtInput).store(!aroundTheRack); }
    bool isInsertAtInput() const { return std::atomic_ref<const bool>(m_bInsertAtInput).load(); }
    void setTimeStretchEnabled(bool enabled) override;
    bool getTimeStretchEnabled() const;

    // Audio thread: in = the previous component's outputs 0-1.
    void doBuffer(const QZ::AB::ConstAudioBlock& in, QZ::AB::AudioBlock& mainOut, QZ::AB::AudioBlock& sideOut);
    // Audio thread, while idle (isIdle): doBuffer's result on two-channel
    // pointer pairs, without blocks.
    void doIdleBuffer(const float* const* in, float* const* mainOut, float* const* sideOut, uint32_t frames);

private:
    // Silences the side outputs' pair (frames samples each) unless they
    // are silent since the last block that did.
    void keepSideSilent(float* const* sideOut, uint32_t frames);

    static int loadInt(const int32_t& v) { return std::atomic_ref<const int32_t>(v).load(std::memory_order_relaxed); }
    static void storeInt(int32_t& v, int value) { std::atomic_ref<int32_t>(v).store(value, std::memory_order_relaxed); }

    int32_t m_iPitch = 0;   // semitones, -12..12
    int32_t m_iTune = 0;    // cents, -50..50
    int32_t m_iSpeed = 100; // percent, 50..150
    bool m_bInsertAtInput = true;
    // The side outputs' first channel and frames as the last clearing left
    // them silent; null after playback wrote them.
    const float* m_pSilentSide = nullptr;
    uint32_t m_uSilentSideFrames = 0;
};

} // namespace QZ::VANE::COMP
