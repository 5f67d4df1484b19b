// The stage above the decoder adapter: every stage above sees two channels
// whatever the file holds. A stream with fewer channels than the block has
// its first channel copied into the second.
#pragma once

#include "ab/src/AudioBlock_AB.h"
#include "media/src/Services/AudioStream_MEDIA.h"

#include <algorithm>
#include <cstdint>

namespace QZ::MEDIA {

template <typename Base>
class MonoStereoConverter : public Base {
public:
    bool init(int numReaders)
    {
        if (!Base::init(numReaders))
            return false;
        m_info = Base::getStreamInfo();
        m_info.numChannels = 2;
        return true;
    }

    void getSamples(QZ::AB::AudioBlock& block, int /*reader*/)
    {
        Base::readFrames(block);
        if (Base::getStreamInfo().numChannels < block.getNumChannels() && block.getNumChannels() >= 2 &&
            !block.isChannelMasked(1) && block.getChannel(1) != nullptr && block.getFrameCount() != 0)
            std::copy_n(block.getChannel(0), block.getFrameCount(), block.getChannel(1));
    }

    // The audio as this stage delivers it (the file's record, 2 channels).
    const AudioStream::Info& getStageInfo() const { return m_info; }

protected:
    AudioStream::Info m_info;
};

} // namespace QZ::MEDIA
