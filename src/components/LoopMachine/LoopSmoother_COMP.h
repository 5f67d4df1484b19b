// Conditions the loop machine's input before it is recorded: fades it in
// and out where an overdub begins and ends, and, when a first pass (recording
// without playback) ends, builds a 512-frame equal-power cross-fade from the
// last recorded frames into the frames that preceded the recording, which
// the loop machine writes over the loop's last 512 positions so the wrap from
// the end to the start is continuous.
//
// A fade that starts while the opposite fade runs continues from the gain
// reached instead of jumping to 0 or 1.
#pragma once

#include "ab/src/AudioBlock_AB.h"

#include <cstdint>

namespace QZ::VANE::COMP {

class LoopSmoother {
public:
    static constexpr int32_t kFadeFrames = 512;

    LoopSmoother() = default;
    virtual ~LoopSmoother() = default;
    LoopSmoother(const LoopSmoother&) = delete;
    LoopSmoother& operator=(const LoopSmoother&) = delete;

    // Zeroes both histories, allocates the cross-fade block (2 x 512) and
    // forgets the previous flags (not on the audio thread).
    void init();

    // Copies input to output (which holds at least as many frames) with the
    // overdub fades; true in the call that filled the cross-fade block.
    bool processBuffer(const QZ::AB::ConstAudioBlock& input, QZ::AB::AudioBlock& output, bool play, bool record);

    // A fade-out runs: the loop machine keeps recording until it ends.
    bool isFadingOut() const { return m_bTail; }
    const QZ::AB::AudioBlock& getTailBlock() const { return m_aCrossFade; }

private:
    void fillCrossFade();

    bool m_bLastRecord = false;
    bool m_bLastPlay = false;
    int32_t m_iFadeIn = 0;
    int32_t m_iFadeOut = 0;
    bool m_bTail = false;
    float m_afIdle[kFadeFrames][2] = {};
    float m_afRecorded[kFadeFrames][2] = {};
    QZ::AB::AudioBlock m_aCrossFade;
    int32_t m_iIdleIndex = 0;
    int32_t m_iRecordedIndex = 0;
};

} // namespace QZ::VANE::COMP
