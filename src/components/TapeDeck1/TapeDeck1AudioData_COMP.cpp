/*
 * Mixes the head deck's playback with the signal entering the rack and keeps tempo, transpose and
 * tune. The setters store their value first and then give a factor to the open playback chain,
 * posting it when called on the real-time thread. In a block the gains advance first, then
 * recording or playback runs, and last the input reaches the main pair, with playback added to
 * that pair or put on the side pair.
 */
#include "src/components/TapeDeck1/TapeDeck1AudioData_COMP.h"

#include "src/components/Framework/RestingRamps_COMP.h"

#include <algorithm>
#include <cmath>

namespace QZ::VANE::COMP {

TapeDeck1AudioData::TapeDeck1AudioData()
    : TapeDeckBase(true)
{
}

// Resets through the same calls the parameters use, so an open chain gets the new factors too.
// Both pitch values are 0 by the last updatePitch(), which gives 2^0 = 1, and setSpeed(100) gives
// 2 - 1 = 1.
void TapeDeck1AudioData::onOpen()
{
    storeInt(m_iTune, 0);
    updatePitch();
    setSpeed(100);
    storeInt(m_iPitch, 0);
    updatePitch();
}

void TapeDeck1AudioData::setSpeed(int percent)
{
    storeInt(m_iSpeed, percent);
    // A value set with no file open is only kept for getSpeed(); onOpen() puts it back to 100.
    if (!isPlaybackOpen())
        return;
    // Linear in percent: 50 gives 1.5, 100 gives 1 and 150 gives 0.5.
    const float stretch = 2.0f - static_cast<float>(percent) * 0.01f;
    // Host automation on the audio thread posts the factor: the chain lock
    // is the read-ahead worker's while it reads the file.
    if (onRealTimeThread())
        getMedia()->m_aPlayback.postStretch(0, stretch);
    else
        getMedia()->m_aPlayback.setStretch(0, stretch);
}

void TapeDeck1AudioData::setPitch(int semitones)
{
    storeInt(m_iPitch, semitones);
    updatePitch();
}

void TapeDeck1AudioData::setTune(int cents)
{
    storeInt(m_iTune, cents);
    updatePitch();
}

void TapeDeck1AudioData::updatePitch()
{
    if (!isPlaybackOpen())
        return;
    const float semitones = static_cast<float>(getPitch()) + static_cast<float>(getTune()) * 0.01f;
    // The constant is 1/12, so twelve semitones double the factor. Transpose 7 with tune 50 makes
    // 7.5 semitones, and 2^(7.5 / 12) is about 1.54.
    const auto pitch = static_cast<float>(std::exp2(semitones * 0.083333336f));
    if (onRealTimeThread())
        getMedia()->m_aPlayback.postPitch(0, pitch);
    else
        getMedia()->m_aPlayback.setPitch(0, pitch);
}

// The switch is held by the playback chain alone: with no file open a change is dropped and
// getTimeStretchEnabled() answers false.
void TapeDeck1AudioData::setTimeStretchEnabled(bool enabled)
{
    if (isPlaybackOpen())
        getMedia()->m_aPlayback.setEnabled(0, enabled);
}

bool TapeDeck1AudioData::getTimeStretchEnabled() const
{
    return isPlaybackOpen() && getMedia()->m_aPlayback.isEnabled(0);
}

void TapeDeck1AudioData::doBuffer(const QZ::AB::ConstAudioBlock& in, QZ::AB::AudioBlock& mainOut,
                                  QZ::AB::AudioBlock& sideOut)
{
    QZ::DSP::Vec4 g0, g1;
    advanceGains(in.getFrameCount(), g0, g1);
    const bool rec = getRec();
    // Lane 1 carries the record gain, lane 0 the playback gain.
    if (rec)
        recordBlock(in, g0.lane(1), g1.lane(1));
    QZ::AB::AudioBlock* played = nullptr;
    if (isPlaying()) {
        if (rec) {
            // Recording takes the place of playback: played stays null, so the input passes
            // through and the side pair is kept silent.
            writeRecordedBlock();
        } else if (isPlaybackOpen()) {
            played = isInsertAtInput() ? &mainOut : &sideOut;
            QZ::AB::AudioBlock& scratch = scratchBlock(played->getFrameCount());
            doPlayback(scratch, g0.lane(0), g1.lane(0));
            // The target is emptied here and the input is added to it further down, so the input
            // must not share mainOut's buffers.
            clearBlock(*played);
            addBlock(scratch, *played);
        }
    }
    if (played == &mainOut)
        addBlock(in, mainOut);
    else
        passBlock(in, mainOut);
    if (played == &sideOut)
        m_pSilentSide = nullptr;
    else
        keepSideSilent(sideOut.getChannelTable(), sideOut.getFrameCount());
}

void TapeDeck1AudioData::doIdleBuffer(const float* const* in, float* const* mainOut, float* const* sideOut,
                                      uint32_t frames)
{
    // Resting gains would advance to their own bits.
    if (!rampsRest(getGains().current(0), getGains().step(0))) {
        QZ::DSP::Vec4 g0, g1;
        advanceGains(frames, g0, g1);
    }
    passPair(in, mainOut, frames);
    keepSideSilent(sideOut, frames);
}

// A pair cleared for 512 frames also serves blocks of 256; a block of 1024 or a moved buffer is
// cleared anew.
void TapeDeck1AudioData::keepSideSilent(float* const* sideOut, uint32_t frames)
{
    // Nothing but playback around the rack writes these buffers, and they
    // move with every compile: they stay silent from one block to the next.
    if (sideOut[0] == m_pSilentSide && frames <= m_uSilentSideFrames)
        return;
    for (uint32_t c = 0; c < 2; ++c)
        std::fill_n(sideOut[c], frames, 0.0f);
    m_pSilentSide = sideOut[0];
    m_uSilentSideFrames = frames;
}

} // namespace QZ::VANE::COMP
