/*
 * Turns a stream's byte order, then its sample width and encoding, into template arguments and
 * returns the matching conversion function, so the format is settled before the first sample is
 * converted. Null means there is no converter.
 */
#include "media/src/Services/SampleConverter_MEDIA.h"

namespace QZ::MEDIA::DETAIL {

namespace {

template <int order>
SampleReadFunction readerFor(uint32_t bits, bool isFloat)
{
    if (isFloat)
        return bits == 32 ? &SampleConverter<float, order>::read : nullptr;
    switch (bits) {
    case 8:
        return &SampleConverter<unsigned char, order>::read;
    case 16:
        return &SampleConverter<short, order>::read;
    // 20-bit samples sit in the same three bytes as 24-bit ones.
    case 20:
    case 24:
        return &SampleConverter<S24, order>::read;
    case 32:
        return &SampleConverter<int, order>::read;
    default:
        return nullptr;
    }
}

template <int order>
SampleWriteFunction writerFor(uint32_t bits, bool isFloat)
{
    if (isFloat)
        return bits == 32 ? &SampleConverter<float, order>::write : nullptr;
    switch (bits) {
    case 8:
        return &SampleConverter<unsigned char, order>::write;
    case 16:
        return &SampleConverter<short, order>::write;
    case 20:
    case 24:
        return &SampleConverter<S24, order>::write;
    // 32-bit integers end up here: they can be read, but SampleFormula for int has no fromFloat to
    // write them.
    default:
        return nullptr;
    }
}

} // namespace

SampleReadFunction findSampleReader(uint32_t bitsPerSample, bool isFloat, int order)
{
    // An order other than 1 counts as big-endian.
    return order == 1 ? readerFor<1>(bitsPerSample, isFloat) : readerFor<2>(bitsPerSample, isFloat);
}

SampleWriteFunction findSampleWriter(uint32_t bitsPerSample, bool isFloat, int order)
{
    return order == 1 ? writerFor<1>(bitsPerSample, isFloat) : writerFor<2>(bitsPerSample, isFloat);
}

} // namespace QZ::MEDIA::DETAIL
