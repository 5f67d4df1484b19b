// The reader of RIFF WAVE files, and of RF64 files (their 64-bit sizes in
// the "ds64" chunk): integer PCM of 8, 16, 20, 24 and 32 bits and 32-bit
// IEEE floats (format tag 3, or the extensible form with the float
// sub-format). Reads stop at the end of the "data" chunk; the length never
// exceeds what the storage holds. An RF64 file whose sizes are missing or
// reach past the end of the file is refused (analyse fails).
#pragma once

#include "media/src/Services/AudioDecoderStream_MEDIA.h"
#include "media/src/Services/ChunkList_MEDIA.h"
#include "media/src/Services/SampleConverter_MEDIA.h"
#include "media/src/Services/WaveStreamTools_MEDIA.h"

#include <memory>
#include <vector>

namespace QZ::MEDIA {

class WaveDecoderStream : public AudioDecoderStream, protected DETAIL::WaveStreamTools {
public:
    WaveDecoderStream() = default;
    ~WaveDecoderStream() override;

    static AudioDecoderStream* createDecoder(const char*, bool, void*);
    static void doRegister();
    static void doUnregister();

    bool init(GP::IStorage* storage, bool storageSeekable, bool ownsStorage) override;
    void deInit() override;
    bool analyse() override;
    unsigned implGetSamples(AB::AudioBlock& block) override;
    bool seekToSample(unsigned frame) override;
    bool getMetaData(const char*, const void*, unsigned) override { return false; }

    // Picks the converter from the format chunk (the last step of analyse).
    bool setupDecoder();

    const ChunkList& getChunkList() const { return m_chunkList; }

private:
    uint32_t frameBytes() const;

    DETAIL::SampleReadFunction m_pfnConverter = nullptr;
    ChunkList m_chunkList;
    ChunkBase* m_pDataChunk = nullptr;
    WaveFormatChunk* m_pFormatChunk = nullptr;
    std::unique_ptr<GP::Stream> m_pStream;
    uint32_t m_nPosition = 0;
    // Bytes of the data chunk that the storage really holds.
    uint64_t m_nDataBytes = 0;
    std::vector<uint8_t> m_buffer;

    friend class WaveEncoderStream;
};

} // namespace QZ::MEDIA
