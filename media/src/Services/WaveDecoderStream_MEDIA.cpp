/*
 * Turns the PCM or float data of a WAVE file into audio blocks. After init wraps the storage in a
 * stream, analyse parses the chunks, has setupDecoder pick a sample converter, and publishes the
 * format and length. From then on implGetSamples reads at the frame position, which seekToSample
 * sets and each read advances. The format chunk gives the bytes per frame used to turn positions
 * into byte offsets.
 */
#include "media/src/Services/WaveDecoderStream_MEDIA.h"

#include "media/src/Services/AudioStreamFactory_MEDIA.h"

#include <algorithm>

namespace QZ::MEDIA {

WaveDecoderStream::~WaveDecoderStream() = default;

AudioDecoderStream* WaveDecoderStream::createDecoder(const char*, bool, void*)
{
    return new WaveDecoderStream;
}

void WaveDecoderStream::doRegister()
{
    AudioStreamFactory::registerDecoderStream(kDisplayName, "wav", true, &createDecoder, AudioStreamFactory::kDefaultPriority);
}

void WaveDecoderStream::doUnregister()
{
    AudioStreamFactory::unregisterDecoderStream("wav", true, &createDecoder);
}

bool WaveDecoderStream::init(GP::IStorage* storage, bool storageSeekable, bool ownsStorage)
{
    AudioStream::init(storage, storageSeekable, ownsStorage);
    // A null stream is not reported here; analyse refuses it.
    m_pStream = makeStream(storage);
    return true;
}

void WaveDecoderStream::deInit()
{
    AudioStream::deInit();
    m_pStream.reset();
}

uint32_t WaveDecoderStream::frameBytes() const
{
    const WaveFormatBlock& f = m_pFormatChunk->getWaveFormatBlock();
    return bytesPerFrame(f.nChannels, f.wBitsPerSample);
}

bool WaveDecoderStream::analyse()
{
    if (!m_pStream || !m_storage)
        return false;
    m_pfnConverter = nullptr;
    m_chunkList.parseStream(m_pStream.get(), ChunkList::eRIFF);
    m_pDataChunk = m_chunkList.findChunkByID(ChunkList::kData);
    m_pFormatChunk = static_cast<WaveFormatChunk*>(m_chunkList.findChunkByID(ChunkList::kFmt));
    if (!m_pDataChunk || !m_pFormatChunk)
        return false;
    const WaveFormatBlock& f = m_pFormatChunk->getWaveFormatBlock();
    if (!isUsableLayout(f.nChannels, f.nSamplesPerSec))
        return false;
    // This comes before the division by frameBytes below, so only a sample width with a converter
    // gets that far.
    if (!setupDecoder())
        return false;

    // The length is what the data chunk states, but never more than the
    // storage holds behind the chunk's start, nor more frames than a stream
    // position can address.
    uint64_t dataBytes = m_pDataChunk->getChunkSize();
    const int64_t start = static_cast<StreamedChunk*>(m_pDataChunk)->getDataStart();
    // getRemaining counts from the current position, hence the seek. If either call fails, the
    // chunk's stated size stands.
    if (start >= 0 && m_storage->seek(start, GP::IStorage::eFromBegin) == start) {
        const int64_t remaining = m_storage->getRemaining();
        if (remaining >= 0)
            dataBytes = std::min<uint64_t>(dataBytes, uint64_t(remaining));
    }
    const uint32_t bpf = frameBytes();
    Info info;
    info.valid = true;
    info.sampleRate = f.nSamplesPerSec;
    info.numChannels = f.nChannels;
    info.bitsPerSample = f.wBitsPerSample;
    info.bitRate = f.nAvgBytesPerSec * 8;
    info.variableBitRate = false;
    info.framesPerPacket = uint32_t(f.nBlockAlign) * f.nChannels;
    info.numFrames = static_cast<uint32_t>(std::min<uint64_t>(dataBytes / bpf, kMaxFrames));
    info.numPackets = info.framesPerPacket != 0 ? info.numFrames / info.framesPerPacket : 0;
    info.seekable = true;
    setInfo(info);
    // Rounded down to whole frames, so a partial last frame is not read: 1002 bytes at 4 per frame
    // give 250 frames and 1000 bytes.
    m_nDataBytes = uint64_t(info.numFrames) * bpf;
    return true;
}

bool WaveDecoderStream::setupDecoder()
{
    // Stays null on every refusal below, which makes implGetSamples return 0 frames.
    m_pfnConverter = nullptr;
    if (!m_pFormatChunk)
        return false;
    const uint16_t encoding = m_pFormatChunk->getEncoding();
    if (encoding != WaveFormatChunk::kTagPCM && encoding != WaveFormatChunk::kTagFloat)
        return false;
    const GP::Stream* dataStream = static_cast<StreamedChunk*>(m_pDataChunk)->getStream();
    const int order = dataStream ? dataStream->getByteOrder() : GP::Endian::eLittleEndian;
    m_pfnConverter = DETAIL::findSampleReader(m_pFormatChunk->getWaveFormatBlock().wBitsPerSample,
                                              encoding == WaveFormatChunk::kTagFloat, order);
    return m_pfnConverter != nullptr;
}

unsigned WaveDecoderStream::implGetSamples(AB::AudioBlock& block)
{
    if (!m_pfnConverter)
        return 0;
    const uint32_t bpf = frameBytes();
    const size_t bytes = size_t(block.getFrameCount()) * bpf;
    uint8_t* buffer = clearedBuffer(m_buffer, bytes);
    // Widened before multiplying: 1,500,000,000 frames of 4 bytes lie past the 32-bit range.
    const uint64_t start = uint64_t(m_nPosition) * bpf;
    uint64_t got = 0;
    // At or past the end nothing is read, and the unsigned subtraction below cannot wrap. With
    // 1000 data bytes, start 960 and a 256-byte request, want is 40, so 10 frames are returned.
    if (start < m_nDataBytes) {
        const auto want = static_cast<unsigned>(std::min<uint64_t>(bytes, m_nDataBytes - start));
        got = m_pDataChunk->read(buffer, start, want);
    }
    // Converts the whole block even after a short read; the return value tells how many frames
    // came from the file.
    m_pfnConverter(buffer, block, m_pFormatChunk->getWaveFormatBlock().nChannels);
    const auto frames = static_cast<unsigned>(got / bpf);
    m_nPosition += frames;
    return frames;
}

bool WaveDecoderStream::seekToSample(unsigned frame)
{
    // Any position is accepted; one past the end shows up as 0 frames at the next read.
    m_nPosition = frame;
    return true;
}

} // namespace QZ::MEDIA
