// The audio blocks of all input buses or of all output buses of an
// instance, one block per bus, with the frame count of the current block.
#pragma once

#include "ab/src/AudioBlock_AB.h"

#include <vector>

namespace QZ::AB {

class AudioBlockArray {
public:
    AudioBlockArray() = default;
    AudioBlockArray(const AudioBlockArray&) = delete;
    AudioBlockArray& operator=(const AudioBlockArray&) = delete;
    ~AudioBlockArray() { clear(); }

    uint32_t getNumBlocks() const { return uint32_t(m_blocks.size()); }
    AudioBlock* getBlock(uint32_t i) const { return m_blocks[i]; }
    // Takes ownership of the block.
    void append(AudioBlock* block) { m_blocks.push_back(block); }
    // Deletes every block; all counts become 0.
    void clear()
    {
        for (AudioBlock* b : m_blocks)
            delete b;
        m_blocks.clear();
        m_uSizedFrames = 0;
        m_uFrames = 0;
        m_uFrameOffset = 0;
    }
    // Sum of the channel counts of all blocks.
    uint32_t getTotalChannels() const
    {
        uint32_t n = 0;
        for (const AudioBlock* b : m_blocks)
            n += b->getNumChannels();
        return n;
    }

    uint32_t getSizedFrames() const { return m_uSizedFrames; }
    void setSizedFrames(uint32_t n) { m_uSizedFrames = n; }
    uint32_t getFrames() const { return m_uFrames; }
    void setFrames(uint32_t n) { m_uFrames = n; }
    uint32_t getFrameOffset() const { return m_uFrameOffset; }
    void setFrameOffset(uint32_t n) { m_uFrameOffset = n; }

private:
    std::vector<AudioBlock*> m_blocks;
    uint32_t m_uSizedFrames = 0;
    uint32_t m_uFrames = 0;
    uint32_t m_uFrameOffset = 0;
};

} // namespace QZ::AB
