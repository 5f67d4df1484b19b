// What the WAV reader and writer share: the frame size of a format and the
// block-sized byte buffer that only grows.
#pragma once

#include "gp/src/Common/Stream_GP.h"

#include <cstdint>
#include <memory>
#include <cstring>
#include <vector>

namespace QZ::MEDIA::DETAIL {

class WaveStreamTools {
protected:
    static constexpr const char* kDisplayName = "Wave Audio File";

    // Bytes of one frame: channels times the container width (1, 2, 3 for
    // 20 and 24 bits, 4).
    static uint32_t bytesPerFrame(uint32_t channels, uint32_t bitsPerSample)
    {
        return channels * ((bitsPerSample + 7) / 8);
    }
    // The stream a WAV reader or writer owns over its storage: RIFF sizes
    // are little-endian.
    static std::unique_ptr<GP::Stream> makeStream(GP::IStorage* storage)
    {
        auto stream = std::make_unique<GP::Stream>(storage);
        stream->setByteOrder(GP::Endian::eLittleEndian);
        return stream;
    }
    // The conversion buffer with room for bytes, cleared to zero.
    static uint8_t* clearedBuffer(std::vector<uint8_t>& buffer, size_t bytes)
    {
        if (buffer.size() < bytes)
            buffer.assign(bytes, 0);
        else if (bytes != 0)
            std::memset(buffer.data(), 0, bytes);
        return buffer.data();
    }
    // The formats both streams accept: 1 to 32 channels at a rate above 0.
    static bool isUsableLayout(uint32_t channels, uint32_t sampleRate)
    {
        return channels != 0 && channels <= 32 && sampleRate != 0;
    }
};

} // namespace QZ::MEDIA::DETAIL
