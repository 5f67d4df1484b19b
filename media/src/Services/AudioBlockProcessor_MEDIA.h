// The top stage of every processing chain: per reader (or writer) the play
// flag and the position queue, and whether the chain is initialised. In the
// playback chain the read-ahead decoupler below does the audio-thread read
// and fills the reader's position queue; in the other chains the call goes
// straight down.
#pragma once

#include "ab/src/AudioBlock_AB.h"
#include "media/src/Services/PositionQueue_MEDIA.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace QZ::MEDIA {

// Per-reader state of the top stage.
struct tReaderSlot {
    std::atomic<bool> m_active{false}; // the owner plays this reader
    PositionQueue<float> m_positions;
};

template <typename Base>
class AudioBlockProcessor : public Base {
public:
    static constexpr bool kDecoupledRead = requires(Base& b, QZ::AB::AudioBlock& block, tReaderSlot& slot) {
        b.readAhead(block, 0, slot, true);
    };

    bool init(int numReaders)
    {
        if (numReaders < 0)
            numReaders = 0;
        if (uint32_t(numReaders) != m_numReaders) {
            m_readers = std::make_unique<tReaderSlot[]>(size_t(numReaders));
            m_numReaders = uint32_t(numReaders);
        }
        for (uint32_t r = 0; r < m_numReaders; ++r) {
            m_readers[r].m_active.store(false);
            m_readers[r].m_positions.clearEntries();
        }
        const bool ok = Base::init(numReaders);
        m_initialised.store(ok);
        return ok;
    }

    // Readers and writers see the chain closed before the stages below
    // release anything.
    void deInit()
    {
        m_initialised.store(false);
        Base::deInit();
    }

    // Reading chains: fills the block for the reader and advances it.
    void getSamples(QZ::AB::AudioBlock& block, int reader)
    {
        if constexpr (kDecoupledRead) {
            Base::readAhead(block, reader, m_readers[size_t(reader)], m_initialised.load());
        } else {
            Base::getSamples(block, reader);
        }
    }

    // Writing chains: consumes the block; nothing while not initialised or
    // for an empty block.
    void putSamples(const QZ::AB::ConstAudioBlock& block, int writer)
    {
        if (!m_initialised.load() || block.getNumChannels() == 0 || block.getFrameCount() == 0)
            return;
        Base::putSamples(block, writer);
    }

    // Playback chain: moves the reader to a normalised position (0..1) of
    // the output length, dropping what was read ahead; its position queue
    // restarts there. Any thread, without a lock.
    void seek(int reader, double position)
        requires kDecoupledRead
    {
        Base::applySeek(reader, Base::prepareSeek(position));
    }

    // Playback chain: the reader's position (0..1) audible `latency` output
    // frames ago; a seek not played from yet gives its own position. Any
    // thread, without a lock.
    float getAudiblePosition(int reader, uint32_t latency) const
        requires kDecoupledRead
    {
        return Base::audiblePosition(reader, m_readers[size_t(reader)], latency);
    }

    void setActive(int reader, bool active) { m_readers[size_t(reader)].m_active.store(active); }
    bool isActive(int reader) const { return m_readers[size_t(reader)].m_active.load(); }
    bool isInitialised() const { return m_initialised.load(); }
    uint32_t getNumReaders() const { return m_numReaders; }
    tReaderSlot& getReaderSlot(int reader) { return m_readers[size_t(reader)]; }

private:
    std::unique_ptr<tReaderSlot[]> m_readers;
    uint32_t m_numReaders = 0;
    std::atomic<bool> m_initialised{false};
};

} // namespace QZ::MEDIA
