// The write-behind stage of the recording chain: the audio thread copies
// each recorded block into pooled blocks and queues them with their
// position; a worker takes the requests in order, positions the encoder,
// resamples and writes them. The audio thread never allocates and takes no
// lock: it takes free blocks from one single-producer ring and queues its
// requests on another, and the worker hands written blocks back over the
// first. A block larger than a pooled one is queued in pieces, and when no
// block is free the frames are dropped and counted (the file keeps their
// place as silence), except while the host renders offline: then the audio
// thread waits for the worker to give a block back. deInit lets the worker
// write everything queued, writes what the rate converter still holds, and
// finalises the file.
#pragma once

#include "media/src/Services/Asyncer_MEDIA.h"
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

namespace QZ::MEDIA {

template <typename Base>
class WriteDecoupler : public Base {
public:
    static constexpr int32_t kPooledBlocks = 50;
    static constexpr uint32_t kPooledChannels = 2;
    static constexpr uint32_t kPooledFrames = 128;

    struct WriteRequest {
        uint32_t m_position = 0; // target-rate frame from the start of the recording
        BlockPool::Element* m_block = nullptr;
    };

    struct tWriter {
        std::atomic<uint32_t> m_writePosition{0};
        SpscRing<WriteRequest> m_requests; // audio thread -> worker
    };

    ~WriteDecoupler() override { m_asyncer.stop(); }

    bool init(int numWriters)
    {
        const bool ok = Base::init(numWriters);
        m_pool.fill(kPooledBlocks, [](QZ::AB::AudioBlock& block) {
            block.allocateBuffers(kPooledChannels, kPooledFrames);
            silenceFrames(block, 0, kPooledFrames);
        });
        // Every pooled block starts on the free ring; the pool only owns them.
        m_free.reserve(uint32_t(kPooledBlocks));
        while (BlockPool::Element* block = m_pool.take(false))
            m_free.push(block);
        if (numWriters != m_numWriters) {
            m_writers = std::make_unique<tWriter[]>(size_t(numWriters > 0 ? numWriters : 0));
            m_numWriters = numWriters > 0 ? numWriters : 0;
        }
        for (int32_t w = 0; w < m_numWriters; ++w) {
            m_writers[w].m_writePosition.store(0);
            m_writers[w].m_requests.reserve(uint32_t(kPooledBlocks));
        }
        m_droppedFrames.store(0);
        m_failedWrites.store(0);
        m_asyncer.start(this);
        m_asyncer.raiseToClass1();
        return ok;
    }

    void deInit()
    {
        m_asyncer.stop(); // its last pass writes every queued request
        if (anythingRecorded())
            Base::flushWriteConverter();
        m_pool.clear();
        Base::releaseStream();
    }

    // Audio thread: copies the block into pooled blocks and queues them.
    void putSamples(const QZ::AB::ConstAudioBlock& block, int writer)
    {
        if (writer >= m_numWriters)
            return;
        tWriter& w = m_writers[writer];
        const uint32_t frames = block.getFrameCount();
        for (uint32_t done = 0; done < frames;) {
            const uint32_t n = std::min(kPooledFrames, frames - done);
            const uint32_t position = w.m_writePosition.fetch_add(n);
            done += n;
            BlockPool::Element* pooled = takePooled();
            if (pooled == nullptr) {
                m_droppedFrames.fetch_add(n);
                continue;
            }
            copyIn(block, done - n, *pooled, n);
            // The request ring has room for every pooled block.
            w.m_requests.push(WriteRequest{position, pooled});
        }
        m_asyncer.wake();
    }

    // The worker's pass: every writer's requests in order.
    void doAsyncWork()
    {
        for (int32_t i = 0; i < m_numWriters; ++i) {
            WriteRequest request;
            while (m_writers[i].m_requests.pop(request)) {
                {
                    QZ::GP::CriticalSectionLocker lock(this->m_lock);
                    Base::seekStream(uint32_t(std::lrint(double(request.m_position) * double(Base::getRatio()))));
                    if (!Base::putSamples(*request.m_block, i))
                        m_failedWrites.fetch_add(1);
                }
                m_free.push(request.m_block);
            }
        }
    }

    // While set (the host renders offline) putSamples waits for the worker
    // to give a pooled block back instead of dropping frames.
    void setMayWait(bool mayWait) { m_bMayWait.store(mayWait, std::memory_order_relaxed); }

    // Frames the audio thread could not queue (pool empty).
    uint64_t getDroppedFrames() const { return m_droppedFrames.load(); }
    // Requests the encoder did not take whole.
    uint64_t getFailedWrites() const { return m_failedWrites.load(); }
    uint32_t getWritePosition(int writer) const { return m_writers[writer].m_writePosition.load(); }
    // Pooled blocks free for the audio thread (exact while it is idle).
    uint32_t countFreeBlocks() const { return m_free.size(); }
    Asyncer<WriteDecoupler>& getAsyncer() { return m_asyncer; }

private:
    // A pooled block; null when the pool is empty and waiting is not allowed
    // or the worker no longer runs.
    BlockPool::Element* takePooled()
    {
        BlockPool::Element* pooled = nullptr;
        waitForWorker(
            m_bMayWait.load(std::memory_order_relaxed), [&] { return pooled != nullptr || m_free.pop(pooled); },
            [this] { m_asyncer.wake(); }, [this] { return m_asyncer.isRunning(); });
        return pooled;
    }

    bool anythingRecorded() const
    {
        for (int32_t w = 0; w < m_numWriters; ++w)
            if (m_writers[w].m_writePosition.load() != 0)
                return true;
        return false;
    }

    // The input's frames into a pooled block; channels the input lacks or
    // masks are silent.
    static void copyIn(const QZ::AB::ConstAudioBlock& from, uint32_t offset, QZ::AB::AudioBlock& to, uint32_t count)
    {
        to.setFrameCount(count);
        for (uint32_t c = 0; c < to.getNumChannels(); ++c) {
            if (from.isInactive() || c >= from.getNumChannels() || from.isChannelMasked(c) ||
                from.getChannel(c) == nullptr)
                std::fill_n(to.getChannel(c), count, 0.0f);
            else
                std::memcpy(to.getChannel(c), from.getChannel(c) + offset, size_t(count) * sizeof(float));
        }
    }

    BlockPool m_pool;                   // owns the blocks
    SpscRing<BlockPool::Element*> m_free; // worker -> audio thread
    std::unique_ptr<tWriter[]> m_writers;
    int32_t m_numWriters = 0;
    Asyncer<WriteDecoupler> m_asyncer;
    std::atomic<uint64_t> m_droppedFrames{0};
    std::atomic<uint64_t> m_failedWrites{0};
    std::atomic<bool> m_bMayWait{false};
};

} // namespace QZ::MEDIA
