// The read-ahead stage of the playback chain: a worker pulls blocks from
// the time-stretch stage into a per-reader queue until a fore-run of frames
// is buffered; the audio thread only copies frames out of the queue. A seek
// drops what is buffered and restarts the read-ahead at the new position.
//
// A seek stores the new source position and raises the reader's generation
// under the queue's lock. The worker takes the generation and any stored
// position together under that lock before each block, hands the position
// to the looper, and appends the finished block under the same lock only
// when the generation is still the one it started with: a block read
// across a seek is never played, and the seek's position is never used up
// by a block that is thrown away.
#pragma once

#include "media/src/Services/Asyncer_MEDIA.h"
#include "media/src/Services/AudioBlockProcessor_MEDIA.h"
#include "media/src/Services/BlockView_MEDIA.h"
#include "media/src/Services/Pool_MEDIA.h"
#include "media/src/Services/SyncedQueue_MEDIA.h"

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
    // Queue slots reserved per reader: far more blocks than the largest
    // fore-run holds in blocks of 1024 frames.
    static constexpr uint32_t kQueueSlots = 64;

    struct tReadAhead {
        BlockPool m_pool;
        SyncedQueue<BlockPool::Element*> m_queue;
        std::atomic<int32_t> m_buffered{0}; // frames in the queued blocks (read part of the front included)
        int32_t m_readOffset = 0;           // frames of the front block copied out; under the decoupler lock
        std::atomic<uint32_t> m_generation{0}; // raised by every seek, under the queue's lock
        int32_t m_seekPosition = -1;            // source frame of a seek not yet read from; under the queue's lock
    };

    Decoupler() { m_decouplerLock.init(); }
    ~Decoupler() override
    {
        m_asyncer.stop();
        m_decouplerLock.deInit();
    }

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
            ra.m_readOffset = 0;
            ra.m_seekPosition = -1;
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
        QZ::GP::CriticalSectionLocker lock(m_decouplerLock); // a read in progress ends first
        for (int32_t r = 0; r < m_numReadAhead; ++r) {
            tReadAhead& ra = m_readAhead[r];
            drain(ra);
            ra.m_pool.clear();
            ra.m_readOffset = 0;
        }
        Base::deInit();
    }

    // The worker's pass: tops every reader up to the fore-run.
    void doAsyncWork()
    {
        for (int32_t r = 0; r < m_numReadAhead && m_running.load(); ++r) {
            tReadAhead& ra = m_readAhead[r];
            while (m_running.load() && ra.m_buffered.load() < m_foreRun.load()) {
                const int32_t n = std::min(m_maxBuffered.load() - ra.m_buffered.load(), m_maxBlockFrames.load());
                if (n <= 0)
                    break;
                uint32_t generation = 0;
                int32_t seekPosition = -1;
                ra.m_queue.locked([&] {
                    generation = ra.m_generation.load();
                    seekPosition = std::exchange(ra.m_seekPosition, -1);
                });
                if (seekPosition >= 0)
                    Base::requestPosition(int(r), seekPosition);
                BlockPool::Element* block = ra.m_pool.take(true);
                if (block->getSourceTargetMap() == nullptr)
                    block->createSourceTargetMap();
                const uint32_t channels = Base::refreshInfo().numChannels;
                block->provideCapacity(std::max(channels, 2u), uint32_t(n));
                block->setFrameCount(uint32_t(n));
                block->setInactive(false);
                block->setChannelMask(0);
                Base::getSamples(*block, int(r));
                const bool queued = ra.m_queue.locked([&] {
                    if (ra.m_generation.load() != generation)
                        return false;
                    ra.m_queue.append(block, true);
                    ra.m_buffered.fetch_add(n);
                    return true;
                });
                if (!queued)
                    ra.m_pool.giveBack(block); // read across a seek: stale
            }
        }
    }

    // The audio thread's read for one reader (called by the top stage).
    void readAhead(QZ::AB::AudioBlock& block, int reader, tReaderSlot& slot, bool initialised)
    {
        QZ::GP::CriticalSectionLocker lock(m_decouplerLock);
        const uint32_t n = block.getFrameCount();
        clearMapRange(block, 0, n);
        if (!initialised || !slot.m_active.load() || reader >= m_numReadAhead) {
            slot.m_positions.addPending(int32_t(n));
            silenceFrames(block, 0, n);
            return;
        }
        tReadAhead& ra = m_readAhead[reader];
        uint32_t remaining = n;
        if (!waitForBlocks(ra)) {
            silenceFrames(block, 0, n);
            m_underruns.fetch_add(1);
            remaining = 0;
        }
        while (remaining > 0) {
            BlockPool::Element* front = nullptr;
            if (!waitForBlocks(ra) || !ra.m_queue.front(front)) {
                silenceFrames(block, 0, n);
                m_underruns.fetch_add(1);
                break;
            }
            const uint32_t filled = n - remaining;
            const uint32_t available = front->getFrameCount() - uint32_t(ra.m_readOffset);
            const uint32_t count = std::min(remaining, available);
            if (count > 0)
                block.copy(*front, filled, uint32_t(ra.m_readOffset), count);
            ra.m_readOffset += int32_t(count);
            remaining -= count;
            if (uint32_t(ra.m_readOffset) >= front->getFrameCount()) {
                ra.m_queue.locked([&] {
                    ra.m_queue.removeFront();
                    ra.m_buffered.fetch_sub(int32_t(front->getFrameCount()));
                });
                ra.m_pool.giveBack(front);
                ra.m_readOffset = 0;
            }
        }
        m_asyncer.wake();
        slot.m_positions.update(block);
    }

    // A seek of a reader to a normalised position x of the output length,
    // worked out under the chain lock (never under the decoupler lock, so
    // the audio thread never waits for a worker's block).
    struct tSeek {
        int32_t m_source = 0;    // the looper's position: a source frame
        double m_position = 0.0; // where the position queue restarts, 0..1
    };
    tSeek prepareSeek(double x)
    {
        const double total = double(Base::refreshInfo().numFrames);
        const double f = std::trunc(total * x);
        const double g = double(Base::getEffectiveStretch(0));
        const double source = std::trunc(std::trunc(std::max(f / g, 0.0)) * double(Base::getRatio()));
        const double length = double(Base::refreshInfo().numFrames);
        return tSeek{int32_t(std::min(source, 2147483647.0)), length != 0.0 ? f / length : 0.0};
    }

    // Drops what the reader has read ahead and restarts it at the seek's
    // source frame; the caller holds the decoupler lock.
    void applySeek(int reader, const tSeek& seek)
    {
        tReadAhead& ra = m_readAhead[reader];
        ra.m_queue.locked([&] {
            ra.m_seekPosition = seek.m_source;
            ra.m_generation.fetch_add(1);
            drain(ra);
        });
        m_asyncer.wake();
    }

    // While set (the host renders offline) the audio thread waits for the
    // worker to read ahead instead of playing silence.
    void setMayWait(bool mayWait) { m_bMayWait.store(mayWait, std::memory_order_relaxed); }

    QZ::GP::CriticalSection& getDecouplerLock() { return m_decouplerLock; }
    tReadAhead& getReadAhead(int reader) { return m_readAhead[reader]; }
    uint64_t getUnderruns() const { return m_underruns.load(); }
    Asyncer<Decoupler>& getAsyncer() { return m_asyncer; }

private:
    // Whether the reader has a block queued; offline, after waking the
    // worker and waiting for it while it runs.
    bool waitForBlocks(tReadAhead& ra)
    {
        while (ra.m_queue.empty() && m_bMayWait.load(std::memory_order_relaxed) && m_running.load()) {
            m_asyncer.wake();
            std::this_thread::yield();
        }
        return !ra.m_queue.empty();
    }

    // Every queued block back to the pool; nothing buffered.
    static void drain(tReadAhead& ra)
    {
        BlockPool::Element* block = nullptr;
        while (ra.m_queue.takeFront(block)) {
            ra.m_buffered.fetch_sub(int32_t(block->getFrameCount()));
            ra.m_pool.giveBack(block);
        }
        ra.m_buffered.store(0);
        ra.m_readOffset = 0;
    }

    QZ::GP::CriticalSection m_decouplerLock;
    std::unique_ptr<tReadAhead[]> m_readAhead;
    int32_t m_numReadAhead = 0;
    Asyncer<Decoupler> m_asyncer;
    std::atomic<int32_t> m_foreRun{4096};
    std::atomic<int32_t> m_maxBuffered{16384};
    std::atomic<int32_t> m_maxBlockFrames{1024};
    std::atomic<bool> m_running{false};
    std::atomic<uint64_t> m_underruns{0};
    std::atomic<bool> m_bMayWait{false};
};

} // namespace QZ::MEDIA
