// Writable multichannel float block: allocation, copying, fades, and the
// saved form used inside the loop machine's files.
#pragma once

#include "ab/src/ConstAudioBlock_AB.h"

namespace QZ::GP {
class Stream;
}

namespace QZ::AB {

class AudioBlock : public ConstAudioBlock {
public:
    AudioBlock() = default;
    ~AudioBlock() override = default;

    float* getChannel(uint32_t c) const { return m_ppChannels[c]; }
    void setFrameCount(uint32_t frames) { m_uFrames = frames; }

    // Frees owned buffers, then gives every channel a new buffer of frames
    // samples (uninitialised), or null pointers when frames is 0.
    void allocateBuffers(uint32_t channels, uint32_t frames)
    {
        freeBuffers();
        m_uChannels = channels;
        m_uFrames = frames;
        m_uCapacity = frames;
        m_uFlags = static_cast<uint8_t>((m_uFlags | eOwnsBuffers) & ~eForeignTable);
        if (channels == 0)
            return;
        // Counts first at zero so that a failed allocation leaves a block
        // that is safe to free.
        m_uChannels = 0;
        growTableStorage(channels);
        m_ppChannels = m_ppTableStorage;
        for (uint32_t c = 0; c < channels; ++c)
            m_ppChannels[c] = nullptr;
        m_uChannels = channels;
        if (frames != 0)
            for (uint32_t c = 0; c < channels; ++c)
                m_ppChannels[c] = new float[frames];
    }

    // Reallocates only when the block must grow; otherwise changes nothing.
    void provideCapacity(uint32_t channels, uint32_t frames)
    {
        if (channels > m_uChannels || frames > m_uCapacity)
            allocateBuffers(channels, frames);
    }

    // Sets the number of channels and a table of null pointers without
    // buffers of its own (a bus block before the host's buffers are placed).
    void setupEmpty(uint32_t channels)
    {
        freeBuffers();
        growTableStorage(channels);
        m_ppChannels = m_ppTableStorage;
        for (uint32_t c = 0; c < channels; ++c)
            m_ppChannels[c] = nullptr;
        m_uChannels = channels;
        m_uCapacity = 0;
        m_uFrames = 0;
        m_uStartOffset = 0;
    }

    // Points the block's channels at foreign buffers (not owned), as many as
    // the block has channels; frames becomes both frame count and capacity.
    // The inactive mark and the channel mask stay; the layout byte and the
    // source-position map are cleared. No allocation once the table exists.
    void wrapBuffers(float* const* buffers, uint32_t frames) { wrapBuffers(buffers, m_uChannels, frames); }
    // The same with buffers for the first available channels only: the
    // channels after them wrap none (null).
    void wrapBuffers(float* const* buffers, uint32_t available, uint32_t frames)
    {
        uint32_t channels = m_uChannels;
        freeBuffers();
        growTableStorage(channels);
        m_ppChannels = m_ppTableStorage;
        for (uint32_t c = 0; c < channels; ++c)
            m_ppChannels[c] = c < available ? buffers[c] : nullptr;
        m_uChannels = channels;
        m_uFrames = frames;
        m_uCapacity = frames;
        m_uStartOffset = 0;
        m_eLayout = eLayoutNone;
        if ((m_uFlags & eOwnsMap) != 0)
            delete m_pMap;
        m_pMap = nullptr;
        m_uFlags &= static_cast<uint8_t>(~eOwnsMap);
    }

    // wrapBuffers for a block that wraps the same buffers block after block:
    // when it is as wrapBuffers would leave it, it stays as it is.
    void rewrapBuffers(float* const* buffers, uint32_t frames) { rewrapBuffers(buffers, m_uChannels, frames); }
    // The same with buffers for the first available channels only (the
    // host's channel table read in place, the block's part of it).
    void rewrapBuffers(float* const* buffers, uint32_t available, uint32_t frames)
    {
        if (!wraps(buffers, available, frames)) [[unlikely]]
            wrapAgain(buffers, available, frames);
    }

    // Moves the channel pointers back to the start of their allocation.
    void resetStartOffset()
    {
        if (m_uStartOffset == 0)
            return;
        for (uint32_t c = 0; c < m_uChannels; ++c)
            if (m_ppChannels[c] != nullptr)
                m_ppChannels[c] -= m_uStartOffset;
        m_uCapacity += m_uStartOffset;
        m_uStartOffset = 0;
    }

    // Copies count frames from source (channels whose mask bit is clear) and
    // carries the source-position map when both blocks keep one.
    void copy(const ConstAudioBlock& source, uint32_t targetOffset, uint32_t sourceOffset, uint32_t count)
    {
        if (source.isInactive()) {
            setInactive(true);
        } else {
            setInactive(false);
            m_uChannelMask = source.getChannelMask();
            // Channels the source does not have keep their samples.
            const uint32_t channels = std::min(m_uChannels, source.getNumChannels());
            for (uint32_t c = 0; c < channels; ++c)
                if (!isChannelMasked(c) && count != 0)
                    std::memmove(m_ppChannels[c] + targetOffset, source.getChannel(c) + sourceOffset,
                                 size_t(count) * sizeof(float));
        }
        m_uFrames = std::max(m_uFrames, targetOffset + count);
        if (m_pMap != nullptr && source.getSourceTargetMap() != nullptr)
            carryMap(source, 1.0, 1.0, targetOffset, sourceOffset);
    }

    // Multiplies count frames of one channel by a linear ramp from startGain
    // (at startFrame) to endGain (at startFrame + count - 1).
    void renderLinearFade(float startGain, float endGain, uint32_t startFrame, uint32_t count, uint32_t channel)
    {
        if (count <= 1 || startFrame >= m_uFrames)
            return;
        float* p = m_ppChannels[channel] + startFrame;
        uint32_t n = std::min(count, m_uFrames - startFrame);
        if (startGain != endGain) {
            float step = (endGain - startGain) / float(count - 1);
            for (uint32_t i = 0; i < n; ++i)
                p[i] *= startGain + step * float(i);
        } else if (startGain != 1.0f) {
            for (uint32_t i = 0; i < n; ++i)
                p[i] *= startGain;
        }
    }

    // Saved form: version 1, frame count, channel count (U32 each), then the
    // samples channel by channel as 32-bit floats.
    bool save(QZ::GP::Stream& stream) const;
    // Reads the saved form. Refuses (false, block unchanged, nothing
    // allocated) a version other than 1 or a size larger than the bytes that
    // are left in the stream; false also when the stream fails while reading.
    bool load(QZ::GP::Stream& stream);

private:
    // wrapBuffers out of line: a caller that rewraps block after block keeps
    // the short test alone in its path (and its registers). Never inlined:
    // where the compiler sees its body (the library's unity build) it would
    // take it in, and the test's path would save and spill the registers the
    // wrap needs.
    [[gnu::cold, gnu::noinline]] void wrapAgain(float* const* buffers, uint32_t available, uint32_t frames);
    // Whether wrapBuffers(buffers, available, frames) would leave the block
    // as it is.
    bool wraps(float* const* buffers, uint32_t available, uint32_t frames) const
    {
        constexpr uint8_t changedByWrapping = eOwnsBuffers | eOwnsMap | eForeignTable;
        if (m_ppChannels != m_ppTableStorage || m_uFrames != frames || m_uCapacity != frames ||
            m_uStartOffset != 0 || m_eLayout != eLayoutNone || m_pMap != nullptr ||
            (m_uFlags & changedByWrapping) != 0)
            return false;
        const uint32_t wrapped = available < m_uChannels ? available : m_uChannels;
        for (uint32_t c = 0; c < wrapped; ++c)
            if (m_ppChannels[c] != buffers[c])
                return false;
        for (uint32_t c = wrapped; c < m_uChannels; ++c)
            if (m_ppChannels[c] != nullptr)
                return false;
        return true;
    }

    bool needsAllocation(uint32_t channels, uint32_t frames) const;
    void prepareForLoad(uint32_t channels, uint32_t frames);
};

} // namespace QZ::AB
