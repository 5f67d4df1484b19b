// The looper stage of the playback chain: per reader the next source frame
// and a position the owner asked for, applied at the start of the next read
// (one atomic exchange, so a request posted during a read is never lost).
// It reads the file in segments up to the next event its final class names
// (loop end, end of file), so playback wraps to the loop start without a
// gap and runs into silence at the end of the file.
#pragma once

#include "media/src/Services/BlockView_MEDIA.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

namespace QZ::MEDIA {

template <typename Base, typename Final>
class Looper : public Base {
public:
    enum eLoopEvents : int32_t { eNone = 0, eStreamEnd = 2, eJumpToLoopStart = 3, eLoopEnd = 4 };
    static constexpr int32_t kNoRequest = -1;

    struct tReaderPosition {
        std::atomic<int32_t> position{0};  // next source frame to read
        std::atomic<int32_t> requested{0}; // a position not yet applied; -1 when none
    };

    bool init(int numReaders)
    {
        if (numReaders != m_numReaderPositions) {
            m_readerPositions = std::make_unique<tReaderPosition[]>(size_t(numReaders > 0 ? numReaders : 0));
            m_numReaderPositions = numReaders > 0 ? numReaders : 0;
        }
        for (int32_t r = 0; r < m_numReaderPositions; ++r) {
            m_readerPositions[r].position.store(0);
            m_readerPositions[r].requested.store(0); // the first read applies position 0
        }
        return Base::init(numReaders);
    }

    // Posts a position for the reader's next read (any thread).
    void requestPosition(int reader, int32_t position) { m_readerPositions[reader].requested.store(position); }
    int32_t getPosition(int reader) const { return m_readerPositions[reader].position.load(); }

    // The file's length in source frames.
    int32_t getFileLength() const { return int32_t(Base::getStageInfo().numFrames); }

    void getSamples(QZ::AB::AudioBlock& block, int reader)
    {
        tReaderPosition& slot = m_readerPositions[reader];
        const uint32_t n = block.getFrameCount();
        int32_t position = applyRequest(slot, slot.position.load());
        uint32_t filled = 0;
        while (filled < n) {
            int32_t start = position;
            int32_t count = 0;
            eLoopEvents event = eNone;
            // A jump gives a negative count and only moves the position.
            for (int guard = 0; guard < 4; ++guard) {
                start = position;
                position = static_cast<Final*>(this)->getNextEventPosition(position, event, int32_t(n - filled));
                count = position - start;
                if ((start >= 0 && count > 0) || event == eStreamEnd)
                    break;
            }
            if (!(start >= 0 && count > 0)) {
                endOfData(block, filled);
                break;
            }
            Base::getStream()->seekToSample(uint32_t(start));
            Base::setReadPosition(uint32_t(start));
            BlockView segment(block, filled, uint32_t(count));
            Base::getSamples(segment, reader);
            filled += uint32_t(count);
        }
        slot.position.store(applyRequest(slot, position));
    }

private:
    static int32_t applyRequest(tReaderPosition& slot, int32_t position)
    {
        const int32_t requested = slot.requested.exchange(kNoRequest);
        return requested != kNoRequest ? std::max(requested, 0) : position;
    }

    // Nothing more to read: the frames not read are silent and the map
    // holds the file's length from there on.
    void endOfData(QZ::AB::AudioBlock& block, uint32_t filled)
    {
        const uint32_t n = block.getFrameCount();
        const double length = double(getFileLength());
        if (auto* map = block.getSourceTargetMap()) {
            clearMapRange(block, filled, n - filled);
            map->entries[double(block.getStartOffset()) + double(filled)] = length;
            map->factor = length;
        }
        silenceFrames(block, filled, n - filled);
    }

    std::unique_ptr<tReaderPosition[]> m_readerPositions;
    int32_t m_numReaderPositions = 0;
};

// The final looper: one loop, ignored while shorter than its minimum.
template <typename Base>
class SimpleLooper : public Looper<Base, SimpleLooper<Base>> {
public:
    using Parent = Looper<Base, SimpleLooper<Base>>;
    using eLoopEvents = typename Parent::eLoopEvents;

    int32_t getNextEventPosition(int32_t position, eLoopEvents& event, int32_t frames) const
    {
        const int32_t loopStart = m_loopStart.load();
        const int32_t loopEnd = m_loopEnd.load();
        if (m_loopOn.load() && loopEnd - loopStart >= m_minLoopLength.load()) {
            if (position < loopEnd) {
                if (int64_t(position) + frames < loopEnd) {
                    event = Parent::eNone;
                    return position + frames;
                }
                event = Parent::eLoopEnd;
                return loopEnd;
            }
            if (position == loopEnd) {
                event = Parent::eJumpToLoopStart;
                return loopStart;
            }
        }
        const int32_t length = this->getFileLength();
        if (int64_t(position) + frames < length) {
            event = Parent::eNone;
            return position + frames;
        }
        event = Parent::eStreamEnd;
        return length;
    }

    // Set by the owner (any thread); read at each segment search.
    void setLoop(int32_t start, int32_t end)
    {
        m_loopStart.store(start);
        m_loopEnd.store(end);
    }
    void setLoopOn(bool on) { m_loopOn.store(on); }
    void setMinLoopLength(int32_t frames) { m_minLoopLength.store(frames); }
    int32_t getLoopStart() const { return m_loopStart.load(); }
    int32_t getLoopEnd() const { return m_loopEnd.load(); }
    bool isLoopOn() const { return m_loopOn.load(); }

private:
    std::atomic<int32_t> m_loopStart{0};
    std::atomic<int32_t> m_loopEnd{0};
    std::atomic<int32_t> m_minLoopLength{256};
    std::atomic<bool> m_loopOn{false};
};

} // namespace QZ::MEDIA
