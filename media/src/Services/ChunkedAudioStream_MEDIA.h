// Reads interleaved PCM frames from one region of a storage in packets of
// framesPerPacket frames and hands them out as two channel arrays of float,
// double or 32-bit integer samples. A derived class parses the file's header,
// sets the description and the first sample's position and calls
// initFetching, which picks one converter per target for the sample width,
// the channel count (1 or 2) and the byte order of the data.
#pragma once

#include "gp/src/Common/Stream_GP.h"

#include <cstdint>
#include <vector>

namespace QZ::MEDIA {

class ChunkedAudioStream : private GP::Stream {
public:
    struct Info {
        uint32_t sampleRate = 44100;
        uint32_t numFrames = 0;
        uint32_t numChannels = 2;
        uint32_t bitsPerSample = 16;
        uint32_t bitRate = 705600;
        uint32_t framesPerPacket = 1024;
        uint32_t numPackets = 0;
    };

    // Converts n frames and advances both output pointers by n.
    template <typename Dst>
    using ConvertFn = void (*)(const uint8_t* source, Dst*& left, Dst*& right, unsigned long n);

    explicit ChunkedAudioStream(GP::IStorage* storage);
    ~ChunkedAudioStream() override;

    virtual void setInfo(const Info& info);
    virtual GP::Endian::eByteOrder getAudioDataByteOrder() const { return getByteOrder(); }
    virtual void setStorage(GP::IStorage* storage, bool keepInfo);

    const Info& getInfo() const { return m_info; }
    uint32_t getFrameBytes() const { return m_nFrameBytes; }
    uint32_t getDataStart() const { return m_nDataStart; }

    unsigned long getSamplePos() const;
    void seekToSample(unsigned long frame);
    // A packet of framesPerPacket frames.
    void seekToFrame(unsigned long packet);

    // The next frames from the storage's position; left and right may be
    // the same array (it then ends with the right channel). Frames the
    // storage lacks read as silence.
    void readSamplesF32(float* left, float* right, unsigned long frames);
    void readSamplesF64(double* left, double* right, unsigned long frames);
    void readSamplesI32(int* left, int* right, unsigned long frames);
    // No writer is built on this stream.
    void writeSamplesS32(const int*, const int*, unsigned long) {}
    void writeSamplesF32(const float*, const float*, unsigned long) {}
    void writeSamplesF64(const double*, const double*, unsigned long) {}

    void initFetching();

protected:
    using GP::Stream::getByteOrder;
    using GP::Stream::getStorage;
    using GP::Stream::readRaw;
    using GP::Stream::readU16;
    using GP::Stream::readU32;
    using GP::Stream::readU8;
    using GP::Stream::setByteOrder;

    template <typename Dst>
    void readSamples(ConvertFn<Dst> convert, Dst* left, Dst* right, unsigned long frames);

    Info m_info;
    uint32_t m_nFrameBytes = 4;
    uint32_t m_nDataStart = 0;
    bool m_bUnsigned8 = false;
    std::vector<uint8_t> m_fetchBuffer;
    ConvertFn<float> m_pfnConvertF32 = nullptr;
    ConvertFn<double> m_pfnConvertF64 = nullptr;
    ConvertFn<int> m_pfnConvertI32 = nullptr;
};

} // namespace QZ::MEDIA
