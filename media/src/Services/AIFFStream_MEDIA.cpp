/*
 * Walks the chunks of an AIFF or AIFC file and turns them into the stream description that sample
 * reading relies on. readHeader clears the old description and runs parse, which finds the FORM,
 * then searches its content for COMM and again for SSND. A successful search leaves the storage at
 * the chunk's content, so the field reads must follow it directly and in file order.
 */
#include "media/src/Services/AIFFStream_MEDIA.h"

#include <algorithm>
#include <cmath>

namespace QZ::MEDIA {

namespace AIFF {

// The value is high / 2^31 plus low / 2^63, scaled by 2^(exponent - 16383). For 44100 Hz the
// exponent is 16398 and high is 0xAC440000: about 1.3458 times 2^15 gives 44100.
uint32_t sampleRateFromExtended(const uint8_t b[10])
{
    const bool negative = (b[0] & 0x80) != 0;
    const int exponent = (b[0] & 0x7F) << 8 | b[1];
    const uint32_t high = uint32_t(b[2]) << 24 | uint32_t(b[3]) << 16 | uint32_t(b[4]) << 8 | b[5];
    const uint32_t low = uint32_t(b[6]) << 24 | uint32_t(b[7]) << 16 | uint32_t(b[8]) << 8 | b[9];
    if (exponent == 0 && high == 0 && low == 0)
        return 0;
    // All exponent bits set: infinite, or not a number when the fraction
    // (below the integer bit) is not zero.
    if (exponent == 0x7FFF)
        return negative || (high & 0x7FFFFFFFu) != 0 || low != 0 ? 0 : 4294967295u;
    double value = std::ldexp(std::ldexp(double(high), -31) + std::ldexp(double(low), -63), exponent - 16383);
    if (negative)
        value = -value;
    if (!(value > 0.0))
        return 0;
    // Limited before the cast, because converting a double outside the range of uint32_t is
    // undefined.
    if (value >= 4294967295.0)
        return 4294967295u;
    return static_cast<uint32_t>(value);
}

} // namespace AIFF

namespace {

constexpr uint32_t kFORM = AIFF::fourCC("FORM");
constexpr uint32_t kAIFF = AIFF::fourCC("AIFF");
constexpr uint32_t kAIFC = AIFF::fourCC("AIFC");
constexpr uint32_t kCOMM = AIFF::fourCC("COMM");
constexpr uint32_t kSSND = AIFF::fourCC("SSND");
constexpr uint32_t kNONE = AIFF::fourCC("NONE");
constexpr uint32_t kSowt = AIFF::fourCC("sowt");
constexpr int kAlignment = 2;
// COMM without the AIFC fields, and with the compression type.
constexpr int32_t kCommSize = 18;
constexpr int32_t kCommWithTypeSize = 22;

} // namespace

AIFFStream::AIFFStream(GP::IStorage* storage) : ChunkedAudioStream(storage)
{
    // Chunk IDs, sizes and COMM fields are big-endian even when the samples are not; the sample
    // order is kept apart in m_eAudioDataByteOrder.
    setByteOrder(GP::Endian::eBigEndian);
    initFetching();
}

bool AIFFStream::atEnd() const
{
    return getStorage()->getStatus() == GP::IStorage::eEnd;
}

bool AIFFStream::skip(int64_t bytes, int alignment)
{
    // Rounds up to take in the pad byte: 7 bytes with alignment 2 move 8. An alignment of 0 leaves
    // the count as it is.
    if (alignment > 0)
        bytes = (bytes + alignment - 1) / alignment * alignment;
    getStorage()->seek(bytes, GP::IStorage::eFromCurrent);
    return getStorage()->isOk();
}

bool AIFFStream::findAiffOrAifcFileChunk(AIFF::ChunkInfo* info, bool, int alignment)
{
    GP::IStorage* storage = getStorage();
    while (!atEnd()) {
        const uint32_t id = readU32();
        const auto size = static_cast<int32_t>(readU32());
        const uint32_t formType = readU32();
        // A size below 4 cannot hold the form type: no further chunk can be
        // found behind it.
        if (!storage->isOk() || size < 4)
            return false;
        info->dataPos = static_cast<int32_t>(storage->getPos());
        // The size field counts the form type, which is already read, so the content is 4 bytes
        // shorter.
        info->chunkSize = size - 4;
        if (id == info->chunkID && (formType == kAIFF || formType == kAIFC)) {
            info->formType = formType;
            return true;
        }
        if (!skip(info->chunkSize, alignment))
            return false;
    }
    return false;
}

bool AIFFStream::findFileSubChunk(AIFF::ChunkInfo* info, AIFF::ChunkInfo* parent, bool, bool readFormType,
                                  int alignment)
{
    GP::IStorage* storage = getStorage();
    // Each search restarts at the parent's content, so COMM and SSND may come in either order.
    storage->seek(parent->dataPos, GP::IStorage::eFromBegin);
    const int64_t end = int64_t(parent->dataPos) + parent->chunkSize;
    while (storage->isOk() && !atEnd() && storage->getPos() < end) {
        const uint32_t id = readU32();
        int32_t size = static_cast<int32_t>(readU32());
        uint32_t formType = 0;
        if (readFormType) {
            formType = readU32();
            size -= 4;
        }
        // A size field of 2 GiB or more turns negative as int32_t; refusing it keeps skip from
        // moving backwards.
        if (!storage->isOk() || size < 0)
            return false;
        info->dataPos = static_cast<int32_t>(storage->getPos());
        info->chunkSize = size;
        if (id == info->chunkID && (!readFormType || formType == info->formType))
            return true;
        if (!skip(size, alignment))
            return false;
    }
    return false;
}

void AIFFStream::readHeader()
{
    m_info = Info();
    m_nFrameBytes = 0;
    m_nDataStart = 0xFFFFFFFFu;
    if (!getStorage())
        return;
    if (!parse())
        getStorage()->setStatus(GP::IStorage::eError);
}

bool AIFFStream::parse()
{
    GP::IStorage* storage = getStorage();
    AIFF::ChunkInfo form;
    form.chunkID = kFORM;
    if (!findAiffOrAifcFileChunk(&form, false, kAlignment))
        return false;

    AIFF::ChunkInfo comm;
    comm.chunkID = kCOMM;
    if (!findFileSubChunk(&comm, &form, false, false, kAlignment) || comm.chunkSize < kCommSize)
        return false;
    const uint16_t channels = readU16();
    const uint32_t frames = readU32();
    const uint16_t sampleSize = readU16();
    uint8_t extended[10];
    readRaw(extended, sizeof extended);
    if (!storage->isOk())
        return false;

    if (form.formType == kAIFC) {
        const uint32_t compression = readU32();
        // The compression name is a counted string, read only to get past it; its length byte is
        // at most 255, so it fits the buffer.
        if (comm.chunkSize > kCommWithTypeSize) {
            uint8_t name[256];
            const uint8_t length = readU8();
            readRaw(name, length);
        }
        if (!storage->isOk())
            return false;
        if (compression == kSowt)
            m_eAudioDataByteOrder = GP::Endian::eLittleEndian;
        else if (compression != kNONE)
            return false;
    }
    // These limits also keep m_nFrameBytes between 1 and 6, so the division by it below never
    // meets zero.
    if ((channels != 1 && channels != 2) || (sampleSize != 8 && sampleSize != 16 && sampleSize != 24))
        return false;
    const uint32_t rate = AIFF::sampleRateFromExtended(extended);
    if (rate == 0)
        return false;
    m_info.sampleRate = rate;
    m_info.bitsPerSample = sampleSize;

    AIFF::ChunkInfo ssnd;
    ssnd.chunkID = kSSND;
    if (!findFileSubChunk(&ssnd, &form, false, false, kAlignment))
        return false;
    const uint32_t offset = readU32();
    readU32(); // block size
    if (!storage->isOk())
        return false;

    m_nFrameBytes = channels * (sampleSize / 8u);
    // The frames stated in COMM, but no more than SSND holds behind its
    // offset, nor than the storage holds.
    uint64_t available = ssnd.chunkSize > 8 ? uint64_t(ssnd.chunkSize - 8) : 0;
    // An offset beyond the chunk's content leaves no frames instead of wrapping the unsigned
    // difference.
    available = available > offset ? available - offset : 0;
    const int64_t dataStart = storage->getPos() + int64_t(offset);
    if (storage->seek(dataStart, GP::IStorage::eFromBegin) != dataStart || !storage->isOk())
        return false;
    const int64_t remaining = storage->getRemaining();
    if (remaining >= 0)
        available = std::min<uint64_t>(available, uint64_t(remaining));
    // With 4000 bytes available and 4 bytes a frame, a COMM count of 1200 is cut to 1000; a
    // trailing partial frame is dropped.
    const uint32_t numFrames = static_cast<uint32_t>(std::min<uint64_t>(frames, available / m_nFrameBytes));

    // The data start and length are set only after the checks have passed; on failure they keep
    // the values readHeader reset them to.
    m_nDataStart = static_cast<uint32_t>(dataStart);
    m_info.numFrames = numFrames;
    m_info.numChannels = channels;
    m_info.bitRate = static_cast<uint32_t>(uint64_t(channels) * rate * sampleSize);
    // Rounded up, so a last packet that is only partly filled still counts.
    m_info.numPackets = (numFrames + m_info.framesPerPacket - 1) / m_info.framesPerPacket;
    initFetching();
    return true;
}

} // namespace QZ::MEDIA
