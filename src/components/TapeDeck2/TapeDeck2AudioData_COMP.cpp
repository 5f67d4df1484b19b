/*
 * Adds the tail deck's playback to the sum of rack and head pair, records that sum, and passes the
 * deck's file to the head deck. In a block the gains advance first, the sum is formed in the
 * output, and recording reads it there before playback is added. The link between the decks is a
 * byte in the request block both share.
 */
#include "src/components/TapeDeck2/TapeDeck2AudioData_COMP.h"

#include "src/components/Framework/RestingRamps_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/components/Framework/Component_COMP.h"

#include <algorithm>

namespace QZ::VANE::COMP {

TapeDeck2AudioData::TapeDeck2AudioData()
    : TapeDeckBase(false)
{
}

void TapeDeck2AudioData::doBuffer(const QZ::AB::ConstAudioBlock& rack, const QZ::AB::ConstAudioBlock& headDeck,
                                  QZ::AB::AudioBlock& out)
{
    const uint32_t n = rack.getFrameCount();
    QZ::DSP::Vec4 g0, g1;
    advanceGains(n, g0, g1);
    sumBlocks(rack, headDeck, out);
    const bool rec = getRec();
    // Taken before playback is added, so the recording holds the incoming sum alone. recordBlock()
    // runs whenever the record switch is on; writeRecordedBlock() needs the deck playing as well.
    if (rec)
        recordBlock(out, g0.lane(1), g1.lane(1));
    if (!isPlaying())
        return;
    if (rec) {
        writeRecordedBlock();
        return;
    }
    if (!isPlaybackOpen())
        return;
    QZ::AB::AudioBlock& scratch = scratchBlock(n);
    doPlayback(scratch, g0.lane(0), g1.lane(0));
    addBlock(scratch, out);
}

void TapeDeck2AudioData::doIdleBuffer(const float* const* rack, const float* const* headDeck, float* const* out,
                                      uint32_t frames)
{
    // Resting gains would advance to their own bits.
    if (!rampsRest(getGains().current(0), getGains().step(0))) {
        QZ::DSP::Vec4 g0, g1;
        advanceGains(frames, g0, g1);
    }
    sumPairs(rack, headDeck, out, frames);
}

// Sync on clears the link byte and sync off sets it; without a request block the call does
// nothing.
void TapeDeck2AudioData::setSyncToMaster(bool sync)
{
    if (TransportRequests* requests = getTransportRequests())
        requests->set(TransportRequests::eLinked, !sync);
}

void TapeDeck2AudioData::transferToTapeDeck1()
{
    // The recording first: its header is written and this deck loads it,
    // so the stop below only rewinds and nothing waits for the worker.
    finishRecording();
    setStop(true);
    QZ::VANE::DB::Database* database = getDatabase();
    QZ::VANE::DB::SoundDatabase* sound = database != nullptr ? database->getSoundDatabase() : nullptr;
    Component* head = sound != nullptr ? sound->getRack()->getPlayer() : nullptr;
    // Read after finishRecording(), which loads the new recording into this deck; read earlier, it
    // could still name the previous file.
    const QZ::GP::FileName recording = getCurrentlyLoadedFile();
    if (head == nullptr || recording.isEmpty())
        return;
    QZ::VANE::AUDIO::RackBlocker blocker;
    // The cast goes sideways from the component's audio data to its engine base; a player without
    // that base gives null and nothing is opened.
    if (auto* deck = dynamic_cast<TapeDeckBase*>(head->getAudioData(blocker)))
        deck->open(recording);
}

} // namespace QZ::VANE::COMP
