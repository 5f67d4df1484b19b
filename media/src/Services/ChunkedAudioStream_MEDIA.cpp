/*
 * Reads interleaved sample data from a storage and delivers it as separate left and right arrays
 * of float, double or 32-bit integers. initFetching, run by setInfo, picks one converter per
 * target type from the channel count, sample width and byte order, and sizes a buffer for one
 * packet. readSamples then fetches raw bytes packet by packet and runs the chosen converter over
 * them. The bytes per frame must be known before setInfo is called, because the buffer size is
 * derived from them.
 */
#include "media/src/Services/ChunkedAudioStream_MEDIA.h"

#include "media/src/Services/PcmSample_MEDIA.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace QZ::MEDIA {

namespace {

using DETAIL::PcmSample;
using DETAIL::S24;

// One sample's value at full scale 1.0 and as a full-scale 32-bit integer.
template <typename Src>
struct ReadScale {
    // 8-bit signed and unsigned, 16 and 24 bits: the value in the top bits of
    // a 32-bit word times 2^-31 (exact in float and double).
    static int32_t top(int32_t v)
    {
        // Unsigned samples are centred on 128, so 128 becomes 0, 255 becomes 127 · 2^24 and 0
        // becomes -2^31. Shifting as unsigned avoids left-shifting a negative number.
        if constexpr (std::is_same_v<Src, unsigned char>)
            return static_cast<int32_t>(static_cast<uint32_t>(v - 128) << 24);
        else if constexpr (std::is_same_v<Src, signed char>)
            return static_cast<int32_t>(static_cast<uint32_t>(v) << 24);
        else if constexpr (std::is_same_v<Src, short>)
            return static_cast<int32_t>(static_cast<uint32_t>(v) << 16);
        else
            return v;
    }
};

template <typename Src, typename Dst, int order>
struct SampleReadConverter {
    using Sample = PcmSample<Src, order>;

    static Dst one(const uint8_t* p)
    {
        if constexpr (std::is_same_v<Src, float>) {
            const float x = Sample::get(p);
            if constexpr (std::is_same_v<Dst, int>) {
                // Floats at full scale 1.0 become full-scale integers.
                const double clipped = std::isfinite(x) ? std::clamp(double(x), -1.0, 1.0) : 0.0;
                // Scaling by 2^31 - 1 keeps 1.0 within int range, and -1.0 becomes -2147483647.
                // NaN and infinities have already been turned into 0.
                return static_cast<int>(std::lrint(clipped * 2147483647.0));
            } else {
                // Float targets are not clipped, so values beyond 1.0 in the file reach the caller
                // unchanged.
                return static_cast<Dst>(x);
            }
        } else {
            // A 16-bit sample of 16384 becomes 1073741824 here, and times 2^-31 that is 0.5.
            const int32_t top = ReadScale<Src>::top(Sample::get(p));
            if constexpr (std::is_same_v<Dst, int>)
                return top;
            else
                return static_cast<Dst>(top) * static_cast<Dst>(1.0 / 2147483648.0);
        }
    }

    // The output pointers are references and are left just past the written samples, so the next
    // packet's call in readSamples continues where this one stopped.
    static void monoToStereo(const uint8_t* source, Dst*& left, Dst*& right, unsigned long n)
    {
        for (unsigned long i = 0; i < n; ++i, source += Sample::kBytes) {
            const Dst y = one(source);
            *left++ = y;
            *right++ = y;
        }
    }

    static void stereoToStereo(const uint8_t* source, Dst*& left, Dst*& right, unsigned long n)
    {
        for (unsigned long i = 0; i < n; ++i, source += 2 * Sample::kBytes) {
            *left++ = one(source);
            *right++ = one(source + Sample::kBytes);
        }
    }
};

template <typename Src, typename Dst, int order>
ChunkedAudioStream::ConvertFn<Dst> pick(bool stereo)
{
    return stereo ? &SampleReadConverter<Src, Dst, order>::stereoToStereo
                  : &SampleReadConverter<Src, Dst, order>::monoToStereo;
}

template <typename Dst, int order>
ChunkedAudioStream::ConvertFn<Dst> pickFor(uint32_t bits, bool unsigned8, bool stereo)
{
    switch (bits) {
    case 8:
        return unsigned8 ? pick<unsigned char, Dst, order>(stereo) : pick<signed char, Dst, order>(stereo);
    case 16:
        return pick<short, Dst, order>(stereo);
    // 20-bit samples are read through the 24-bit path, at the same scale.
    case 20:
    case 24:
        return pick<S24, Dst, order>(stereo);
    // 32 bits are taken as float; this choice has no path for 32-bit integers.
    case 32:
        return pick<float, Dst, order>(stereo);
    default:
        // A null converter makes readSamples return without touching the output arrays;
        // pickConverter gives the same result for more than two channels.
        return nullptr;
    }
}

template <typename Dst>
ChunkedAudioStream::ConvertFn<Dst> pickConverter(const ChunkedAudioStream::Info& info, bool unsigned8, bool little)
{
    if (info.numChannels != 1 && info.numChannels != 2)
        return nullptr;
    const bool stereo = info.numChannels == 2;
    return little ? pickFor<Dst, 1>(info.bitsPerSample, unsigned8, stereo)
                  : pickFor<Dst, 2>(info.bitsPerSample, unsigned8, stereo);
}

} // namespace

ChunkedAudioStream::ChunkedAudioStream(GP::IStorage* storage) : GP::Stream(storage)
{
    setByteOrder(GP::Endian::eLittleEndian);
}

ChunkedAudioStream::~ChunkedAudioStream() = default;

void ChunkedAudioStream::setInfo(const Info& info)
{
    m_info = info;
    // The converters and the buffer size follow from the info, so they have to be renewed with
    // each change.
    initFetching();
}

void ChunkedAudioStream::setStorage(GP::IStorage* storage, bool keepInfo)
{
    GP::Stream::setStorage(storage);
    if (!keepInfo) {
        m_info = Info();
        // Zero bytes per frame also blocks reading: readSamples returns at once and getSamplePos
        // reports 0 until a new format is set.
        m_nFrameBytes = 0;
        m_nDataStart = 0;
    }
}

unsigned long ChunkedAudioStream::getSamplePos() const
{
    if (m_nFrameBytes == 0 || !getStorage())
        return 0;
    const int64_t pos = getStorage()->getPos();
    // Division rounds down to a whole frame: with data starting at 44 and 4 bytes per frame,
    // positions 52 and 54 both give frame 2. A position before the data gives 0.
    return pos > int64_t(m_nDataStart) ? static_cast<unsigned long>((pos - m_nDataStart) / m_nFrameBytes) : 0;
}

void ChunkedAudioStream::seekToSample(unsigned long frame)
{
    if (getStorage())
        getStorage()->seek(int64_t(m_nDataStart) + int64_t(frame) * m_nFrameBytes, GP::IStorage::eFromBegin);
}

void ChunkedAudioStream::seekToFrame(unsigned long packet)
{
    // The argument counts packets: at 1024 frames per packet, packet 3 starts at sample frame
    // 3072.
    seekToSample(packet * m_info.framesPerPacket);
}

void ChunkedAudioStream::initFetching()
{
    const size_t packetBytes = size_t(m_info.framesPerPacket) * m_nFrameBytes;
    if (m_fetchBuffer.size() != packetBytes)
        m_fetchBuffer.resize(packetBytes);
    const bool little = getAudioDataByteOrder() == GP::Endian::eLittleEndian;
    m_pfnConvertF32 = pickConverter<float>(m_info, m_bUnsigned8, little);
    m_pfnConvertF64 = pickConverter<double>(m_info, m_bUnsigned8, little);
    m_pfnConvertI32 = pickConverter<int>(m_info, m_bUnsigned8, little);
}

template <typename Dst>
void ChunkedAudioStream::readSamples(ConvertFn<Dst> convert, Dst* left, Dst* right, unsigned long frames)
{
    // A packet length of 0 would make each step 0 frames long, and the loop would not end. The
    // size test catches a frame width that grew after the buffer was allocated.
    if (!convert || m_info.framesPerPacket == 0 || m_nFrameBytes == 0 ||
        m_fetchBuffer.size() < size_t(m_info.framesPerPacket) * m_nFrameBytes)
        return;
    while (frames != 0) {
        // A request for 2500 frames at 1024 per packet runs as 1024, 1024 and 452.
        const unsigned long chunk = std::min<unsigned long>(frames, m_info.framesPerPacket);
        const size_t bytes = size_t(chunk) * m_nFrameBytes;
        const uint64_t got = readRaw(m_fetchBuffer.data(), bytes);
        // Frames the storage lacks are silence (zero bytes; for unsigned
        // 8-bit data the zero is 128).
        if (got < bytes)
            std::memset(m_fetchBuffer.data() + got, m_bUnsigned8 && m_info.bitsPerSample == 8 ? 128 : 0, bytes - got);
        convert(m_fetchBuffer.data(), left, right, chunk);
        frames -= chunk;
    }
}

void ChunkedAudioStream::readSamplesF32(float* left, float* right, unsigned long frames)
{
    readSamples(m_pfnConvertF32, left, right, frames);
}

void ChunkedAudioStream::readSamplesF64(double* left, double* right, unsigned long frames)
{
    readSamples(m_pfnConvertF64, left, right, frames);
}

void ChunkedAudioStream::readSamplesI32(int* left, int* right, unsigned long frames)
{
    // Integers arrive at full 32-bit scale whatever the width in the file: a 16-bit sample of 1 is
    // delivered as 65536.
    readSamples(m_pfnConvertI32, left, right, frames);
}

} // namespace QZ::MEDIA
