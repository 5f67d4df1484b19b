// What a tape deck owns outside its byte-copied audio data: the playback
// and recording chains, the scratch block, the wrappers the buffer function
// lays over the rack's channel buffers, the deck's file name and the
// limiter of the recorded signal. The deck's audio unit owns one and frees
// it once; every copy of the audio data only points at it.
//
// Everything the audio thread touches is sized here, off the audio thread:
// the scratch block holds more frames than a control period and keeps its
// own source-position map, so a block never allocates.
#pragma once

#include "ab/src/AudioBlock_AB.h"
#include "dsp/src/VaneLimiter_DSP.h"
#include "gp/src/Files/FileName_GP.h"
#include "media/src/Services/Chains_MEDIA.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace QZ::VANE::AUDIO {
class RackBlocker;
}

namespace QZ::VANE::COMP {

class TapeDeckBase;

class TapeDeckMedia {
public:
    // More than the audio rack's largest call (one control period).
    static constexpr uint32_t kScratchFrames = 512;
    static constexpr int kNumWrappers = 3;

    TapeDeckMedia();
    TapeDeckMedia(const TapeDeckMedia&) = delete;
    TapeDeckMedia& operator=(const TapeDeckMedia&) = delete;
    ~TapeDeckMedia();

    // The audio thread marks each deck block; a thread that closes the
    // recording chain first makes it unusable, then waits for a block in
    // progress to end, so no block is queued into a chain being freed.
    class BlockScope {
    public:
        explicit BlockScope(TapeDeckMedia& media) : m_rMedia(media) { m_rMedia.m_bInBlock.store(true); }
        ~BlockScope() { m_rMedia.m_bInBlock.store(false); }
        BlockScope(const BlockScope&) = delete;
        BlockScope& operator=(const BlockScope&) = delete;

    private:
        TapeDeckMedia& m_rMedia;
    };
    // Waits (at most 100 ms) until no deck block is in progress.
    void waitForBlockEnd() const;

    // The deck's file name. The rack's background worker and the
    // user-interface thread set it while the host's save reads it, so it is
    // copied under its own lock (never taken on the audio thread).
    QZ::GP::FileName loadedFile() const;
    void setLoadedFile(const QZ::GP::FileName& name);

    // How the deck's unit finds its live engine under a blocker (the rack's
    // copy while the deck is plugged in, its own otherwise).
    using tFindDeck = std::function<TapeDeckBase*(QZ::VANE::AUDIO::RackBlocker&)>;
    void setFindDeck(tFindDeck find) { m_pFindDeck = std::make_shared<const tFindDeck>(std::move(find)); }

    // Reaches the deck's live engine later, from the user-interface thread
    // (a dialog's answer): never an engine copy taken earlier, and nothing
    // once the unit and this media are gone.
    class LiveDeck {
    public:
        LiveDeck() = default;
        explicit LiveDeck(std::weak_ptr<const tFindDeck> find) : m_pFind(std::move(find)) {}
        // Runs work on the live engine under a rack blocker; false when the
        // deck is gone.
        bool run(const std::function<void(TapeDeckBase&)>& work) const;

    private:
        std::weak_ptr<const tFindDeck> m_pFind;
    };
    LiveDeck liveDeck() const { return LiveDeck(m_pFindDeck); }

    // Whether the playback's newest seek (the open of a take, a locate, a
    // rewind, PLAY restarting a take played to its end) still waits for its
    // first buffers on the read-ahead worker. Any thread; no lock.
    bool isReadAheadPending() const { return m_aPlayback.isReadAheadPending(0); }

    QZ::MEDIA::PlaybackChain m_aPlayback;
    QZ::MEDIA::RecordingChain m_aRecording;
    QZ::AB::AudioBlock m_aScratch;
    // Two-channel views of the rack's buffers (no buffers of their own).
    QZ::AB::AudioBlock m_aWrappers[kNumWrappers];
    QZ::DSP::VaneLimiter m_aLimiter;
    std::atomic<bool> m_bInBlock{false};
    // The recording chain may take blocks (set after its init, cleared
    // before its deInit).
    std::atomic<bool> m_bRecordingUsable{false};

private:
    mutable std::mutex m_aFileLock;
    QZ::GP::FileName m_aLoadedFile;
    std::shared_ptr<const tFindDeck> m_pFindDeck;
};

} // namespace QZ::VANE::COMP
