/*
 * Plugs the AIFF parser into the stream factory as a reader for the extensions aif and aiff. init
 * only builds the parser over the storage; analyse has it read the header and copies the result
 * into the reader's own Info, which bounds later reads. Seeking moves just a frame counter, and
 * the next read brings the parser to that frame.
 */
#include "media/src/Services/AIFFDecoderStream_MEDIA.h"

#include "ab/src/AudioBlock_AB.h"
#include "gp/src/Common/IStorage_GP.h"
#include "media/src/Services/AIFFStream_MEDIA.h"
#include "media/src/Services/AudioStreamFactory_MEDIA.h"

#include <algorithm>

namespace QZ::MEDIA {

namespace {
constexpr const char* kAiffDisplayName = "AIFF Audio File";
constexpr const char* kAiffExtensions[] = {"aif", "aiff"};
} // namespace

AIFFDecoderStream::AIFFDecoderStream() = default;
AIFFDecoderStream::~AIFFDecoderStream() = default;

AudioDecoderStream* AIFFDecoderStream::createDecoder(const char*, bool, void*)
{
    return new AIFFDecoderStream;
}

void AIFFDecoderStream::doRegister()
{
    AudioStreamFactory::registerDecoderKeys(kAiffDisplayName, {}, kAiffExtensions, &createDecoder);
}

void AIFFDecoderStream::doUnregister()
{
    AudioStreamFactory::unregisterDecoderKeys({}, kAiffExtensions, &createDecoder);
}

bool AIFFDecoderStream::init(GP::IStorage* storage, bool storageSeekable, bool ownsStorage)
{
    AudioStream::init(storage, storageSeekable, ownsStorage);
    m_pAIFFStream = std::make_unique<AIFFStream>(storage);
    return true;
}

void AIFFDecoderStream::deInit()
{
    AudioStream::deInit();
    m_pAIFFStream.reset();
}

bool AIFFDecoderStream::analyse()
{
    if (!m_pAIFFStream || !m_storage)
        return false;
    // readHeader returns nothing; a format error shows only in the storage's status.
    m_pAIFFStream->readHeader();
    const bool ok = m_storage->isOk();
    const ChunkedAudioStream::Info& parsed = m_pAIFFStream->getInfo();
    Info info;
    info.valid = ok;
    info.sampleRate = parsed.sampleRate;
    info.numFrames = ok ? parsed.numFrames : 0;
    info.numChannels = parsed.numChannels;
    info.bitsPerSample = parsed.bitsPerSample;
    info.bitRate = parsed.bitRate;
    info.variableBitRate = false;
    info.framesPerPacket = parsed.framesPerPacket;
    info.numPackets = parsed.numPackets;
    info.seekable = true;
    setInfo(info);
    return ok;
}

unsigned AIFFDecoderStream::implGetSamples(AB::AudioBlock& block)
{
    if (m_nSamplePos >= m_info.numFrames || !m_pAIFFStream)
        return 0;
    // The check above keeps the subtraction from wrapping: at frame 900 of 1000, a block of 256
    // gets 100 frames.
    const uint32_t n = std::min(block.getFrameCount(), m_info.numFrames - m_nSamplePos);
    // Consecutive reads run on without a seek as long as the parser's position matches the counter
    // and the storage is ok.
    if (m_pAIFFStream->getSamplePos() != m_nSamplePos || !m_storage->isOk())
        m_pAIFFStream->seekToSample(m_nSamplePos);
    if (block.getNumChannels() >= 2)
        m_pAIFFStream->readSamplesF32(block.getChannel(0), block.getChannel(1), n);
    else if (block.getNumChannels() == 1)
        m_pAIFFStream->readSamplesF32(block.getChannel(0), block.getChannel(0), n);
    m_nSamplePos += n;
    return n;
}

bool AIFFDecoderStream::seekToSample(unsigned frame)
{
    // There is no range check here: a frame at or past the end makes implGetSamples return 0.
    m_nSamplePos = frame;
    return true;
}

} // namespace QZ::MEDIA
