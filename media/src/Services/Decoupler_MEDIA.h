// The read-ahead stage of the playback chain: a worker pulls blocks from
// the time-stretch stage into a per-reader queue until a fore-run of frames
// is buffered; the audio thread only copies frames out of the queue. A seek
// drops what is buffered and restarts the read-ahead at the new position.
//
// The audio thread takes no lock here: the worker hands read blocks over a
// single-producer ring and the audio thread hands played ones back over
// another; only the worker touches the pool (and may let it grow). A seek
// (any thread) publishes the new source position with a raised generation
// in one atomic word. The worker takes both together before each block and
// tags the block with the generation it was read for; the audio thread
// drops a queued block of an older generation unplayed and restarts its
// position queue at the seek's position. So a block read across a seek is
// never played, and the seek's position is never used up by a block that
// is thrown away.
#pragma once

#include "media/src/Services/Asyncer_MEDIA.h"
#include "media/src/Services/AudioBlockProcessor_MEDIA.h"
#include "media/src/Services/BlockView_MEDIA.h"
#include "media/src/Services/Pool_MEDIA.h"
#include "media/src/Services/SpscRing_MEDIA.h"
#include "media/src/Services/WorkerWait_MEDIA.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

namespace QZ::MEDIA {

template <typename Base>
class Decoupler : public Base {
public:
    static constexpr int32_t kPooledBlocks = 4;
    // Queue slots per reader: more than twice the blocks of 1024 frames of
    // the largest fore-run (49 at 192 kHz), since a seek's blocks are read
    // while the older ones still wait to be dropped.
    static constexpr uint32_t kQueueSlots = 128;

    // A block handed to the audio thread and the seek generation it was
    // read for.
    struct tQueued {
        BlockPool::Element* m_block = nullptr;
        uint32_t m_generation = 0;
    };

    // Frames read ahead for one seek generation and not yet played, with
    // that generation, in one atomic word: frames counted for an older
    // generation never reach the newer one's count.
    class tBuffered {
    public:
        // The frames of the word's generation.
        int32_t load() const { return int32_t(uint32_t(m_word.load())); }
        // The frames of the given generation (0 when the word holds another).
        int32_t of(uint32_t generation) const
        {
            const uint64_t word = m_word.load();
            return uint32_t(word >> 32) == generation ? int32_t(uint32_t(word)) : 0;
        }
        // Adds frames to the generation's count, starting it when the word
        // held another generation.
        void add(uint32_t generation, int32_t frames)
        {
            uint64_t word = m_word.load();
            uint64_t next = 0;
            do {
                const uint32_t held = uint32_t(word >> 32) == generation ? uint32_t(word) : 0u;
                next = pack(generation, held + uint32_t(frames));
            } while (!m_word.compare_exchange_weak(word, next));
        }
        // Takes frames off the generation's count; nothing for another one.
        void sub(uint32_t generation, int32_t frames)
        {
            uint64_t word = m_word.load();
            while (uint32_t(word >> 32) == generation &&
                   !m_word.compare_exchange_weak(word, pack(generation, uint32_t(word) - uint32_t(frames)))) {
            }
        }
        void reset(uint32_t generation) { m_word.store(pack(generation, 0)); }

    private:
        static uint64_t pack(uint32_t generation, uint32_t frames) { return uint64_t(generation) << 32 | frames; }
        std::atomic<uint64_t> m_word{0};
    };

    struct tReadAhead {
        BlockPool m_pool;                      // the worker's (and init's)
        SpscRing<tQueued> m_queue;             // worker -> audio thread: blocks read ahead
        SpscRing<BlockPool::Element*> m_spent; // audio thread -> worker: blocks played or dropped
        tBuffered m_buffered;                  // read part of the front block included
        int32_t m_readOffset = 0;              // frames of the front block copied out; the audio thread's
        std::atomic<uint64_t> m_seek{0};       // generation << 32 | source frame of the newest seek
        std::atomic<double> m_seekRestart{0.0}; // where the newest seek restarts the position queue
        std::atomic<uint32_t> m_restartedGeneration{0}; // the generation the position queue restarted for
        uint32_t m_servedGeneration = 0;       // the generation whose position the worker applied; the worker's
        std::atomic<uint32_t> m_readyGeneration{0}; // the newest generation the worker topped up; the worker's

        uint32_t generation() const { return uint32_t(m_seek.load(std::memory_order_acquire) >> 32); }
    };

    Decoupler() = default;
    ~Decoupler() override { m_asyncer.stop(); }

    // Sizes of the read-ahead, in output frames.
    void setSizes(int32_t foreRun, int32_t maxBuffered, int32_t maxBlockFrames)
    {
        m_foreRun.store(foreRun);
        m_maxBuffered.store(maxBuffered);
        m_maxBlockFrames.store(maxBlockFrames);
    }
    // A tape deck's sizes at a rate: a quarter second in whole blocks of
    // 1024 plus one block, four times that at most, blocks of 1024.
    void setSizesForRate(float rate)
    {
        const int32_t foreRun = int32_t(std::trunc(rate * 0.25f)) / 1024 * 1024 + 1024;
        setSizes(foreRun, 4 * foreRun, 1024);
    }
    int32_t getForeRun() const { return m_foreRun.load(); }
    int32_t getMaxBuffered() const { return m_maxBuffered.load(); }
    int32_t getMaxBlockFrames() const { return m_maxBlockFrames.load(); }

    bool init(int numReaders)
    {
        const bool ok = Base::init(numReaders);
        if (numReaders != m_numReadAhead) {
            m_readAhead = std::make_unique<tReadAhead[]>(size_t(numReaders > 0 ? numReaders : 0));
            m_numReadAhead = numReaders > 0 ? numReaders : 0;
        }
        for (int32_t r = 0; r < m_numReadAhead; ++r) {
            tReadAhead& ra = m_readAhead[r];
            ra.m_pool.fill(kPooledBlocks, [](QZ::AB::AudioBlock&) {});
            ra.m_queue.reserve(kQueueSlots);
            ra.m_spent.reserve(kSpentSlots);
            ra.m_readOffset = 0;
            // The looper starts at frame 0; only a seek from here on moves it.
            const uint32_t generation = ra.generation();
            ra.m_servedGeneration = generation;
            ra.m_readyGeneration.store(generation, std::memory_order_release);
            ra.m_restartedGeneration.store(generation);
            ra.m_buffered.reset(generation);
        }
        m_asyncer.start(this);
        m_asyncer.raiseToClass1();
        m_running.store(true);
        return ok;
    }

    void deInit()
    {
        m_running.store(false);
        m_asyncer.stop();
        // A read in progress ends first (an offline wait sees the stop).
        while (m_readsInProgress.load() != 0)
            std::this_thread::yield();
        for (int32_t r = 0; r < m_numReadAhead; ++r) {
            tReadAhead& ra = m_readAhead[r];
            drain(ra);
            ra.m_pool.clear();
        }
        Base::deInit();
    }

    // The worker's pass: tops every reader up to the fore-run.
    void doAsyncWork()
    {
        for (int32_t r = 0; r < m_numReadAhead && m_running.load(); ++r) {
            tReadAhead& ra = m_readAhead[r];
            // However the top-up ends (full, or a read that threw), the
            // newest seek it worked for is served: a later seek woke the
            // worker for a pass of its own.
            ReadyMark ready(ra);
            while (m_running.load()) {
                reclaimSpent(ra);
                const uint64_t seek = ra.m_seek.load(std::memory_order_acquire);
                const auto generation = uint32_t(seek >> 32);
                ready.m_generation = generation;
                if (generation != ra.m_servedGeneration) {
                    Base::requestPosition(int(r), int32_t(uint32_t(seek)));
                    ra.m_servedGeneration = generation;
                }
                const int32_t buffered = ra.m_buffered.of(generation);
                if (buffered >= m_foreRun.load())
                    break;
                const int32_t n = std::min(m_maxBuffered.load() - buffered, m_maxBlockFrames.load());
                if (n <= 0)
                    break;
                BlockPool::Element* block = ra.m_pool.take(true);
                if (block->getSourceTargetMap() == nullptr)
                    block->createSourceTargetMap();
                const uint32_t channels = Base::refreshInfo().numChannels;
                block->provideCapacity(std::max(channels, 2u), uint32_t(n));
                block->setFrameCount(uint32_t(n));
                block->setInactive(false);
                block->setChannelMask(0);
                Base::getSamples(*block, int(r));
                if (ra.generation() != generation) {
                    ra.m_pool.giveBack(block); // read across a seek: stale
                    continue;
                }
                // Counted before it is handed over: the audio thread takes
                // the frames off once it played them.
                ra.m_buffered.add(generation, n);
                if (!ra.m_queue.push(tQueued{block, generation})) {
                    ra.m_buffered.sub(generation, n);
                    ra.m_pool.giveBack(block);
                    break;
                }
            }
        }
    }

    // The audio thread's read for one reader (called by the top stage).
    void readAhead(QZ::AB::AudioBlock& block, int reader, tReaderSlot& slot, bool initialised)
    {
        const ReadScope scope(m_readsInProgress);
        const uint32_t n = block.getFrameCount();
        clearMapRange(block, 0, n);
        if (!m_running.load() || reader >= m_numReadAhead) {
            slot.m_positions.addPending(int32_t(n));
            silenceFrames(block, 0, n);
            return;
        }
        tReadAhead& ra = m_readAhead[reader];
        restartPositionsAfterSeek(ra, slot);
        dropStale(ra);
        if (!initialised || !slot.m_active.load()) {
            slot.m_positions.addPending(int32_t(n));
            silenceFrames(block, 0, n);
            return;
        }
        uint32_t remaining = n;
        while (remaining > 0) {
            tQueued front;
            if (!waitForBlocks(ra) || !ra.m_queue.front(front)) {
                silenceFrames(block, 0, n);
                m_underruns.fetch_add(1);
                break;
            }
            const uint32_t filled = n - remaining;
            const uint32_t available = front.m_block->getFrameCount() - uint32_t(ra.m_readOffset);
            const uint32_t count = std::min(remaining, available);
            if (count > 0)
                block.copy(*front.m_block, filled, uint32_t(ra.m_readOffset), count);
            ra.m_readOffset += int32_t(count);
            remaining -= count;
            if (uint32_t(ra.m_readOffset) >= front.m_block->getFrameCount())
                handBack(ra);
        }
        m_asyncer.wake();
        slot.m_positions.update(block);
    }

    // The position audible `latency` frames ago; a seek the audio thread
    // has not read from yet gives its own position. Any thread.
    float audiblePosition(int reader, const tReaderSlot& slot, uint32_t latency) const
    {
        if (reader < m_numReadAhead) {
            const tReadAhead& ra = m_readAhead[reader];
            if (ra.generation() != ra.m_restartedGeneration.load())
                return float(ra.m_seekRestart.load());
        }
        return slot.m_positions.positionAtLatency(latency);
    }

    // A seek of a reader to a normalised position x of the output length;
    // any thread, the audio thread too: no lock.
    struct tSeek {
        int32_t m_source = 0;    // the looper's position: a source frame
        double m_position = 0.0; // where the position queue restarts, 0..1
    };
    tSeek prepareSeek(double x)
    {
        const double total = double(Base::getOutputFrames());
        const double f = std::trunc(total * x);
        const double g = double(Base::getEffectiveStretch(0));
        const double source = std::trunc(std::trunc(std::max(f / g, 0.0)) * double(Base::getRatio()));
        return tSeek{int32_t(std::min(source, 2147483647.0)), total != 0.0 ? f / total : 0.0};
    }

    // Publishes the seek: what the reader has read ahead is dropped unplayed
    // and the worker restarts it at the seek's source frame.
    void applySeek(int reader, const tSeek& seek)
    {
        tReadAhead& ra = m_readAhead[reader];
        ra.m_seekRestart.store(seek.m_position);
        uint64_t word = ra.m_seek.load();
        while (!ra.m_seek.compare_exchange_weak(
            word, (uint64_t(uint32_t(word >> 32) + 1u) << 32) | uint32_t(std::max(seek.m_source, 0)))) {
        }
        m_asyncer.wake();
    }

    // Whether the reader's newest seek (an open's, a locate's, a rewind's)
    // still waits for its read-ahead: from the seek until the worker has
    // read its fore-run (or all the queue takes) for it. Frames played
    // afterwards and read again are no such wait. False while the chain
    // does not run. Any thread; no lock.
    bool isReadAheadPending(int reader) const
    {
        if (!m_running.load() || reader < 0 || reader >= m_numReadAhead)
            return false;
        const tReadAhead& ra = m_readAhead[reader];
        return ra.m_readyGeneration.load(std::memory_order_acquire) != ra.generation();
    }

    // While set (the host renders offline) the audio thread waits for the
    // worker to read ahead instead of playing silence.
    void setMayWait(bool mayWait) { m_bMayWait.store(mayWait, std::memory_order_relaxed); }

    tReadAhead& getReadAhead(int reader) { return m_readAhead[reader]; }
    uint64_t getUnderruns() const { return m_underruns.load(); }
    Asyncer<Decoupler>& getAsyncer() { return m_asyncer; }

private:
    static constexpr uint32_t kSpentSlots = 2 * kQueueSlots;

    // Counts the audio thread's reads, so that deInit frees nothing while
    // one is in progress.
    class ReadScope {
    public:
        explicit ReadScope(std::atomic<int32_t>& count) : m_count(count) { m_count.fetch_add(1); }
        ~ReadScope() { m_count.fetch_sub(1); }
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        std::atomic<int32_t>& m_count;
    };

    // Marks, when a reader's top-up ends, the generation it last worked for.
    struct ReadyMark {
        explicit ReadyMark(tReadAhead& ra) : m_ra(ra), m_generation(ra.m_servedGeneration) {}
        ~ReadyMark() { m_ra.m_readyGeneration.store(m_generation, std::memory_order_release); }
        ReadyMark(const ReadyMark&) = delete;
        ReadyMark& operator=(const ReadyMark&) = delete;

        tReadAhead& m_ra;
        uint32_t m_generation;
    };

    // Whether the reader has a block of the newest seek queued; offline,
    // after waking the worker and waiting for it while it runs.
    bool waitForBlocks(tReadAhead& ra)
    {
        dropStale(ra);
        return waitForWorker(
            m_bMayWait.load(std::memory_order_relaxed),
            [&] {
                dropStale(ra);
                return !ra.m_queue.empty();
            },
            [this] { m_asyncer.wake(); }, [this] { return m_running.load(); });
    }

    // The position queue restarts at the newest seek's position once the
    // audio thread sees the seek.
    static void restartPositionsAfterSeek(tReadAhead& ra, tReaderSlot& slot)
    {
        const uint32_t generation = ra.generation();
        if (generation == ra.m_restartedGeneration.load(std::memory_order_relaxed))
            return;
        slot.m_positions.reset(ra.m_seekRestart.load());
        ra.m_restartedGeneration.store(generation);
    }

    // The audio thread: queued blocks read before the newest seek go back
    // unplayed.
    void dropStale(tReadAhead& ra)
    {
        tQueued front;
        while (ra.m_queue.front(front) && front.m_generation != ra.generation())
            handBack(ra);
    }

    // The audio thread: the front block goes back to the worker.
    void handBack(tReadAhead& ra)
    {
        tQueued front;
        if (!ra.m_queue.pop(front))
            return;
        ra.m_buffered.sub(front.m_generation, int32_t(front.m_block->getFrameCount()));
        // The spent ring has room for every block the pool ever made.
        ra.m_spent.push(front.m_block);
        ra.m_readOffset = 0;
    }

    // The worker: played blocks back into the pool.
    static void reclaimSpent(tReadAhead& ra)
    {
        BlockPool::Element* block = nullptr;
        while (ra.m_spent.pop(block))
            ra.m_pool.giveBack(block);
    }

    // Every queued block back to the pool; nothing buffered. No read and
    // no worker pass runs.
    static void drain(tReadAhead& ra)
    {
        tQueued queued;
        while (ra.m_queue.pop(queued))
            ra.m_spent.push(queued.m_block);
        reclaimSpent(ra);
        ra.m_buffered.reset(ra.generation());
        ra.m_readOffset = 0;
    }

    std::unique_ptr<tReadAhead[]> m_readAhead;
    int32_t m_numReadAhead = 0;
    Asyncer<Decoupler> m_asyncer;
    std::atomic<int32_t> m_foreRun{4096};
    std::atomic<int32_t> m_maxBuffered{16384};
    std::atomic<int32_t> m_maxBlockFrames{1024};
    std::atomic<bool> m_running{false};
    std::atomic<uint64_t> m_underruns{0};
    std::atomic<bool> m_bMayWait{false};
    std::atomic<int32_t> m_readsInProgress{0};
};

} // namespace QZ::MEDIA
