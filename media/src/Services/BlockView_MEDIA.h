// Helpers the chain stages share for audio blocks: a view over part of
// another block (no copy, no allocation), clearing a range of a block's
// source-position map, and silencing frames.
#pragma once

#include "ab/src/AudioBlock_AB.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace QZ::MEDIA {

// A view of `count` frames of a parent block starting `offset` frames in:
// same channels, channel mask and silent mark, sharing the parent's map
// without owning it. Map keys it writes are the parent's (offset included).
class BlockView : public QZ::AB::AudioBlock {
public:
    static constexpr uint32_t kMaxChannels = 16;

    BlockView(const QZ::AB::ConstAudioBlock& parent, uint32_t offset, uint32_t count)
    {
        const uint32_t channels = std::min(parent.getNumChannels(), kMaxChannels);
        for (uint32_t c = 0; c < channels; ++c)
            m_aTable[c] = parent.getChannelTable()[c] != nullptr ? parent.getChannelTable()[c] + offset : nullptr;
        m_ppChannels = m_aTable;
        m_uChannels = channels;
        m_uFrames = count;
        m_uCapacity = count;
        m_uStartOffset = parent.getStartOffset() + offset;
        m_uChannelMask = parent.getChannelMask();
        m_eLayout = parent.getChannelLayout();
        m_uFlags = static_cast<uint8_t>(parent.getFlags() & eInactive);
        m_pMap = parent.getSourceTargetMap();
    }
    ~BlockView() override
    {
        // Nothing here is owned: the table is inline, the map the parent's.
        m_ppChannels = nullptr;
        m_uChannels = 0;
        m_pMap = nullptr;
    }

private:
    float* m_aTable[kMaxChannels] = {};
};

// Erases the map entries of frames offset .. offset + count - 1 of the block
// (keys carry the block's start offset); a block that owns its map and
// starts at 0 empties it.
inline void clearMapRange(const QZ::AB::ConstAudioBlock& block, uint32_t offset, uint32_t count)
{
    auto* map = block.getSourceTargetMap();
    if (map == nullptr)
        return;
    const double start = double(block.getStartOffset()) + double(offset);
    if (start == 0.0 && (block.getFlags() & QZ::AB::ConstAudioBlock::eOwnsMap) != 0) {
        map->entries.clear();
        return;
    }
    map->entries.erase(map->entries.lower_bound(start), map->entries.lower_bound(start + double(count)));
}

// Zeroes frames from .. from + count - 1 of every channel the mask does not
// exclude.
inline void silenceFrames(QZ::AB::AudioBlock& block, uint32_t from, uint32_t count)
{
    if (count == 0)
        return;
    for (uint32_t c = 0; c < block.getNumChannels(); ++c)
        if (!block.isChannelMasked(c) && block.getChannel(c) != nullptr)
            std::fill_n(block.getChannel(c) + from, count, 0.0f);
}

// The frames a map entry at `key` stands for, as a block offset.
inline uint32_t mapKeyToFrames(double key)
{
    return key > 0.0 ? uint32_t(key) : 0u;
}

} // namespace QZ::MEDIA
