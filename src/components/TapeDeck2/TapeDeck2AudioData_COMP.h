// The tail tape deck's audio data: four inputs (0-1 the rack's processed
// signal, 2-3 the head deck's playback sent around the rack), two outputs
// to Audio Out, and the engine.
#pragma once

#include "src/components/Framework/ComponentAudioDataBase_COMP.h"
#include "src/components/TapeDeck/TapeDeckBase_COMP.h"

namespace QZ::VANE::COMP {

class TapeDeck2AudioData : public ComponentAudioDataBase<4, 2>, public TapeDeckBase {
public:
    TapeDeck2AudioData();

    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}
    QZ::VANE::DB::Database* getDatabase() const override { return getDatabasePtr(); }

    // Audio thread: output = rack + head pair (+ the deck's own playback);
    // the recording is (rack + head pair) x record gain through the limiter.
    void doBuffer(const QZ::AB::ConstAudioBlock& rack, const QZ::AB::ConstAudioBlock& headDeck,
                  QZ::AB::AudioBlock& out);
    // Audio thread, while idle (isIdle): doBuffer's result on two-channel
    // pointer pairs, without blocks.
    void doIdleBuffer(const float* const* rack, const float* const* headDeck, float* const* out, uint32_t frames);
    // "Sync To Master": the decks are linked while it is off.
    void setSyncToMaster(bool sync);
    // Stops the deck, finishes a running recording and opens the deck's
    // file in the head deck.
    void transferToTapeDeck1();
};

} // namespace QZ::VANE::COMP
