// The reader of MPEG audio Layer III files (MPEG-1, 2 and 2.5). It finds and
// checks the frames itself: scans for headers, locks onto the stream's
// constant header bits, keeps a table of frame positions for seeking and
// hands each complete frame to the Layer III frame decoder. Seeking restarts
// decoding up to four frames before the target and drops the preroll, so the
// samples after a seek equal those of a continuous decode.
#pragma once

#include "media/src/Services/AudioDecoderStream_MEDIA.h"
#include "media/src/Services/Mp3FrameDecoder_MEDIA.h"

#include <cstdint>
#include <vector>

namespace QZ::MEDIA {

class MP3DecoderStream : public AudioDecoderStream {
public:
    static constexpr uint32_t kMaxPayload = 8192;
    static constexpr uint32_t kMaxSamples = 2304; // 1152 frames of 2 channels
    static constexpr uint32_t kInfoBufferSize = 8192;
    // Bytes one search reads before it gives up.
    static constexpr uint32_t kSearchLimit = 0xA0000;

    struct MPEGFrameInfo {
        uint32_t header = 0; // the last four bytes read, earliest on top
        uint32_t frameSize = 0;
        uint32_t payloadSize = 0;
        uint32_t framePos = 0;
        uint32_t samplesPerFrame = 0;
        uint32_t numChannels = 0;
        uint32_t sampleRate = 0;
        uint32_t bitRate = 0;
        uint32_t bytesToRead = 0;
        uint32_t bytesRead = 0;
    };

    struct MPEGFrame {
        MPEGFrameInfo info;
        uint8_t data[4 + kMaxPayload];
    };

    MP3DecoderStream() = default;
    ~MP3DecoderStream() override;

    static AudioDecoderStream* createDecoder(const char*, bool, void*);
    static void doRegister();
    static void doUnregister();

    bool init(GP::IStorage* storage, bool storageSeekable, bool ownsStorage) override;
    void deInit() override;
    bool analyse() override;
    unsigned implGetSamples(AB::AudioBlock& block) override;
    bool seekToSample(unsigned frame) override;
    bool getMetaData(const char*, const void*, unsigned) override { return false; }

    // The frame's properties from info.header; false for anything but a
    // Layer III header with a listed bit rate and sample rate.
    static bool decodeHeader(MPEGFrameInfo& info);
    bool findNextFrame(MPEGFrameInfo& info);
    bool readFrame(MPEGFrame& frame);
    bool updateInfoData(MPEGFrameInfo& info);
    void reset(unsigned skipFrames);
    void setSyncword(unsigned word);

    const std::vector<uint32_t>& getFramePositions() const { return m_collFramePositions; }

private:
    bool isCandidate(uint32_t header) const;
    int confirmWithNextHeader(const MPEGFrameInfo& info);
    bool readByte(uint8_t& byte);
    bool seekTo(int64_t pos);
    bool skipPayload(const MPEGFrameInfo& info);
    bool decodeNextFrame(int& tries, bool& stop);
    void skipID3v2();

    DETAIL::Mp3FrameDecoder::Handle m_hDecoder = nullptr;
    bool m_bDecoderInfoSet = false;
    uint32_t m_nInfoBytes = 0;
    uint8_t m_infoBuffer[kInfoBufferSize];
    float m_decodedSamples[kMaxSamples];
    uint32_t m_nPendingFrames = 0;
    uint32_t m_nReadOffset = 0;
    int m_eReadState = 0; // 0 nothing read, 1 payload partly read, 2 frame complete
    std::vector<uint32_t> m_collFramePositions;
    MPEGFrame m_frame;
    uint32_t m_nSkipFrames = 0;
    uint32_t m_nFrameCount = 0;
    bool m_bSynced = false;
    uint32_t m_nSyncWord = 0;
    bool m_bSyncMono = false;
};

} // namespace QZ::MEDIA
