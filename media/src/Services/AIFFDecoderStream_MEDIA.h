// The reader of uncompressed AIFF and AIFC files (8, 16 and 24 bits, one or
// two channels): an AIFFStream over the reader's storage parses the header
// and delivers the samples. Reads stop at the frames SSND holds.
#pragma once

#include "media/src/Services/AudioDecoderStream_MEDIA.h"

#include <memory>

namespace QZ::MEDIA {

class AIFFStream;

class AIFFDecoderStream : public AudioDecoderStream {
public:
    AIFFDecoderStream();
    ~AIFFDecoderStream() override;

    static AudioDecoderStream* createDecoder(const char*, bool, void*);
    static void doRegister();
    static void doUnregister();

    bool init(GP::IStorage* storage, bool storageSeekable, bool ownsStorage) override;
    void deInit() override;
    bool analyse() override;
    unsigned implGetSamples(AB::AudioBlock& block) override;
    bool seekToSample(unsigned frame) override;
    bool getMetaData(const char*, const void*, unsigned) override { return false; }

private:
    uint32_t m_nSamplePos = 0;
    std::unique_ptr<AIFFStream> m_pAIFFStream;
};

} // namespace QZ::MEDIA
