// The reader of Ogg Vorbis files, decoded by libvorbisfile through callbacks
// over the stream's storage. The file opens once 10240 bytes are there, or
// once a shorter storage has reported its end. The TITLE and ARTIST comments
// of the current logical bitstream go into the metadata under
// "QZ-TrackName" and "QZ-TrackArtist".
#pragma once

#include "media/src/Services/AudioDecoderStream_MEDIA.h"

#include <cstdint>

struct OggVorbis_File;

namespace QZ::MEDIA {

class OggVorbisDecoderStream : public AudioDecoderStream {
public:
    static constexpr uint32_t kInitialBufferSize = 10240;

    OggVorbisDecoderStream() = default;
    ~OggVorbisDecoderStream() override;

    static AudioDecoderStream* createDecoder(const char*, bool, void*);
    static void doRegister();
    static void doUnregister();

    bool init(GP::IStorage* storage, bool storageSeekable, bool ownsStorage) override;
    void deInit() override;
    bool analyse() override;
    unsigned implGetSamples(AB::AudioBlock& block) override;
    bool seekToSample(unsigned frame) override;
    bool getMetaData(const char*, const void*, unsigned) override { return false; }

    bool openOggVorbisFile();
    bool updateInfoData();

    static size_t wrapperOggVorbisReadFunc(void* buffer, size_t size, size_t count, void* source);
    static int wrapperOggVorbisSeekFunc(void* source, int64_t offset, int whence);
    static int wrapperOggVorbisCloseFunc(void* source);
    static long wrapperOggVorbisTellFunc(void* source);

private:
    size_t oggVorbisReadFunc(void* buffer, size_t size, size_t count);
    int oggVorbisSeekFunc(int64_t offset, int whence);
    int oggVorbisCloseFunc() { return 0; }
    long oggVorbisTellFunc();
    bool storageHasEnded(uint64_t got, uint64_t asked);
    void copyComments();

    OggVorbis_File* m_pVorbisFile = nullptr;
    uint8_t m_initialBuffer[kInitialBufferSize];
    uint32_t m_nInitialBytes = 0;
    bool m_bOpened = false;
    int32_t m_nCommentSerial = -1;
};

} // namespace QZ::MEDIA
