// The recent output blocks of one reader with the source position at which
// each ended, so that a consumer can find the position that was audible a
// latency ago. A ring of 32 entries; an entry means: after the previous
// entry, that many more output frames were delivered, and then the source
// stood at that position (normalised to 0..1 of the source length).
//
// One thread writes the queue (the audio thread); any thread may read a
// position meanwhile. Every field of an entry and the count are atomic
// words: a read during a write finds each entry either old or new, never
// torn, and takes no lock.
#pragma once

#include "ab/src/ConstAudioBlock_AB.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace QZ::MEDIA {

template <typename F>
class PositionQueue {
public:
    struct tEntry {
        std::atomic<int32_t> m_frames{0}; // -1 (read as unsigned: beyond any latency) ends a walk
        std::atomic<F> m_position{0};

        void set(int32_t frames, F position)
        {
            m_frames.store(frames, std::memory_order_relaxed);
            m_position.store(position, std::memory_order_relaxed);
        }
    };
    static constexpr int32_t kCapacity = 32; // a power of two: indices are masked

    virtual ~PositionQueue() = default;

    // Every entry {0, 0} and the current position 0; the counts stay.
    void clearEntries()
    {
        for (tEntry& e : m_entries)
            e.set(0, F(0));
        m_current = 0.0;
    }

    // Every entry {-1, position}: a walk stops at once and finds position.
    void reset(double position)
    {
        for (tEntry& e : m_entries)
            e.set(-1, F(position));
        m_current = position;
    }

    void push(int32_t frames, F position)
    {
        const int32_t count = m_count.load(std::memory_order_relaxed);
        m_entries[size_t(count & (kCapacity - 1))].set(frames, position);
        m_count.store(count + 1, std::memory_order_release);
    }

    void addPending(int32_t frames) { m_pendingFrames += frames; }

    // Enters one output block: one entry per map entry (keys are frame
    // offsets in the block), or one entry for a block without a map.
    void update(const QZ::AB::ConstAudioBlock& block)
    {
        const auto* map = block.getSourceTargetMap();
        const int32_t frames = int32_t(block.getFrameCount());
        if (map == nullptr || map->entries.empty()) {
            m_pendingFrames += frames;
            push(m_pendingFrames, F(m_current));
            m_pendingFrames = 0;
            return;
        }
        const double base = double(block.getStartOffset());
        int32_t previous = 0;
        for (const auto& [key, position] : map->entries) {
            const int32_t offset = key > base ? int32_t(key - base) : 0;
            m_pendingFrames += offset - previous;
            previous = offset;
            if (map->factor != 0.0) {
                m_current = position / map->factor;
                push(m_pendingFrames, F(m_current));
                m_pendingFrames = 0;
            }
        }
        m_pendingFrames += frames - previous;
    }

    // The position audible `latency` frames ago: walk back from the newest
    // entry adding frames until the sum reaches the latency; the oldest
    // entry when they never do.
    F positionAtLatency(uint32_t latency) const
    {
        const int32_t count = m_count.load(std::memory_order_acquire);
        uint64_t sum = 0;
        for (int32_t k = 0; k < kCapacity; ++k) {
            const tEntry& e = m_entries[size_t((count - 1 - k) & (kCapacity - 1))];
            sum += uint32_t(e.m_frames.load(std::memory_order_relaxed));
            if (sum >= latency)
                return e.m_position.load(std::memory_order_relaxed);
        }
        return m_entries[size_t(count & (kCapacity - 1))].m_position.load(std::memory_order_relaxed);
    }

    const tEntry& entryAt(int32_t index) const { return m_entries[size_t(index & (kCapacity - 1))]; }
    int32_t getCount() const { return m_count.load(std::memory_order_acquire); }
    int32_t getPendingFrames() const { return m_pendingFrames; }
    double getCurrent() const { return m_current; }
    int32_t getCapacity() const { return kCapacity; }

private:
    std::array<tEntry, kCapacity> m_entries{};
    std::atomic<int32_t> m_count{0};
    int32_t m_pendingFrames = 0;
    double m_current = 0.0;
};

} // namespace QZ::MEDIA
