// The writer of RIFF WAVE files: integer PCM of 8, 16, 20 and 24 bits, and
// 32-bit IEEE floats under format tag 3. analyse writes a provisional
// header, samples go straight into the file behind it, deInit writes the
// header again with the final sizes. The header begins with a 28-byte
// "JUNK" chunk: a file that outgrows the 32-bit RIFF sizes is finished as
// RF64, that chunk rewritten in place as "ds64" with the 64-bit sizes.
// Storage errors are reported: a block that could not be written returns
// 0 frames, and hasWriteFailed tells after deInit whether the file is
// complete, getWriteEnd why not. A write that fails (a full disk) or
// reaches the most frames a stream holds ends the data there: deInit
// finishes the file with the whole frames written up to that point.
//
// On a file written in place (GP::FileStorage::openInPlace: a take being
// recorded) the file is a valid WAV at every moment: analyse writes the
// whole header with an empty data chunk, and the header is written again
// with the sizes of the data written so far after every kCheckpointSeconds
// of audio, so a crash, a kill or a power cut leaves the take with all but
// its last seconds. Such a file is always kept, whole or not.
#pragma once

#include "media/src/Services/AudioEncoderStream_MEDIA.h"
#include "media/src/Services/ChunkList_MEDIA.h"
#include "media/src/Services/SampleConverter_MEDIA.h"
#include "media/src/Services/WaveStreamTools_MEDIA.h"

#include <memory>
#include <vector>

namespace QZ::MEDIA {

class WaveDecoderStream;

class WaveEncoderStream : public AudioEncoderStream, protected DETAIL::WaveStreamTools {
public:
    WaveEncoderStream() = default;
    ~WaveEncoderStream() override;

    static AudioEncoderStream* createEncoder(const char*, bool, void*);
    static void doRegister();
    static void doUnregister();

    bool init(GP::IStorage* storage, bool storageSeekable, bool ownsStorage) override;
    void deInit() override;
    bool analyse() override;
    unsigned implPutSamples(const AB::ConstAudioBlock& block) override;
    bool seekToSample(unsigned frame) override;
    bool hasWriteFailed() const override { return m_bWriteFailed; }
    eWriteEnd getWriteEnd() const override { return m_eWriteEnd; }
    static constexpr uint32_t kCheckpointSeconds = 1;

    // Reproduces a reader's file structure (its chunks, a new empty data
    // chunk last); called before analyse.
    bool prepare(WaveDecoderStream* reader);
    // Picks the converter from the format chunk (the last step of analyse).
    bool setupEncoder();

private:
    // Shrinks the data chunk to the whole frames the file holds.
    void trimToStoredData();
    // Writes the header with the sizes of the data written so far.
    void checkpoint();
    // Records why the data ended (the first reason stays).
    void endData(eWriteEnd end);
    // Why the storage refused the last write.
    eWriteEnd failedWriteEnd() const;

    DETAIL::SampleWriteFunction m_pfnConverter = nullptr;
    ChunkList m_chunkList;
    StreamedChunk* m_pDataChunk = nullptr;
    // The data chunk until analyse hands it to the list.
    std::unique_ptr<StreamedChunk> m_pPendingDataChunk;
    WaveFormatChunk* m_pFormatChunk = nullptr;
    std::unique_ptr<GP::Stream> m_pStream;
    uint32_t m_nPosition = 0;
    std::vector<uint8_t> m_buffer;
    int64_t m_nHeaderPos = 0;
    bool m_bPrepared = false;
    bool m_bHeaderWritten = false;
    bool m_bWriteFailed = false;
    eWriteEnd m_eWriteEnd = eWriteEnd::eComplete;
    // On a file written in place: the data bytes of the last header.
    bool m_bCheckpoints = false;
    uint64_t m_nCheckpointBytes = 0;
};

} // namespace QZ::MEDIA
