// The base of every audio file stream: a reader or writer over a byte
// storage that converts between the file's encoding and float blocks.
// Streams report failure by results (false, 0 frames) and never throw.
// Lifecycle: construct, init, analyse, get/put samples and seek, deInit,
// delete; the destructor does not call deInit.
#pragma once

#include "media/src/Services/Metadata_MEDIA.h"

#include <cstdint>

namespace QZ::GP {
class IStorage;
}

namespace QZ::MEDIA {

class AudioStream : public Metadata {
public:
    struct Info {
        bool valid = false;             // describes real audio
        uint32_t sampleRate = 44100;    // frames per second
        uint32_t numFrames = 0;         // length in sample frames
        uint32_t numChannels = 2;
        uint32_t bitsPerSample = 16;    // width in the file (16 for coded formats)
        uint32_t bitRate = 705600;      // bits per second of the coded data
        bool variableBitRate = false;
        uint32_t framesPerPacket = 1024; // sample frames per coded packet
        uint32_t numPackets = 0;
        bool seekable = false;          // seekToSample may be used
    };

    // The most frames a stream holds: the processing chains and the tools
    // address frames with signed 32-bit positions (about 12 h 25 min at
    // 48 kHz).
    static constexpr uint32_t kMaxFrames = 0x7FFFFFFFu;
    // A frame count computed in double precision (a length at another rate
    // or stretch), truncated and kept within 0 to kMaxFrames.
    static uint32_t clampFrames(double frames)
    {
        return frames > 0.0 ? static_cast<uint32_t>(frames < double(kMaxFrames) ? frames : double(kMaxFrames)) : 0u;
    }

    AudioStream() = default;
    ~AudioStream() override;

    virtual bool seekToSample(unsigned frame) = 0;
    virtual void setInfo(const Info& info) { m_info = info; }
    // Attaches the storage; the stream deletes it at deInit when it owns it.
    virtual bool init(GP::IStorage* storage, bool storageSeekable, bool ownsStorage);
    // Deletes an owned storage (once), clears the storage pointer, the
    // seekable and initialised flags.
    virtual void deInit();

    const Info& getInfo() const { return m_info; }
    Info& getInfo() { return m_info; }
    GP::IStorage* getStorage() const { return m_storage; }

protected:
    Info m_info;
    GP::IStorage* m_storage = nullptr;
    bool m_storageSeekable = false;
    bool m_ownsStorage = false;
    // Set by readers whose init creates decoder state (MP3, Ogg).
    bool m_initialised = false;
};

} // namespace QZ::MEDIA
