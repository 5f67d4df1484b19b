// The chunk parser of Audio IFF files (plain AIFF, and AIFC with the
// compression types "NONE" and "sowt"): finds the FORM, its COMM and SSND
// chunks, fills the chunked stream's description, positions the storage at
// the first sample frame and sets the data's byte order. Every format error
// marks the storage failed (status 3).
#pragma once

#include "media/src/Services/ChunkedAudioStream_MEDIA.h"

#include <cstdint>

namespace QZ::MEDIA {

namespace AIFF {

struct ChunkInfo {
    uint32_t chunkID = 0;  // the ID looked for, big-endian four characters
    uint32_t formType = 0; // of a FORM found, or the one looked for
    int32_t chunkSize = 0; // bytes of content (no header, form type, pad)
    int32_t dataPos = 0;   // storage position of the first content byte
};

constexpr uint32_t fourCC(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint8_t(s[3]);
}

// The 80-bit IEEE extended sample rate (big-endian) as whole Hz: cut toward
// zero, limited to 0 .. 4294967295 (negative and not-a-number give 0).
uint32_t sampleRateFromExtended(const uint8_t bytes[10]);

} // namespace AIFF

class AIFFStream : public ChunkedAudioStream {
public:
    explicit AIFFStream(GP::IStorage* storage);

    GP::Endian::eByteOrder getAudioDataByteOrder() const override { return m_eAudioDataByteOrder; }
    void setAudioDataByteOrder(GP::Endian::eByteOrder order) { m_eAudioDataByteOrder = order; }

    // Parses the file from the storage's current position; failure marks the
    // storage failed. The length is limited to the frames that SSND and the
    // storage really hold.
    void readHeader();
    bool findAiffOrAifcFileChunk(AIFF::ChunkInfo* info, bool, int alignment);
    bool findFileSubChunk(AIFF::ChunkInfo* info, AIFF::ChunkInfo* parent, bool, bool readFormType, int alignment);
    void writeHeader() { initFetching(); }
    void updateHeader() {}

private:
    bool parse();
    bool atEnd() const;
    bool skip(int64_t bytes, int alignment);

    GP::Endian::eByteOrder m_eAudioDataByteOrder = GP::Endian::eBigEndian;
};

} // namespace QZ::MEDIA
