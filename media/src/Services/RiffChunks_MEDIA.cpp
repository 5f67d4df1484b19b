/*
 * Loads, saves, copies and edits the chunks of RIFF-style files. A general chunk keeps its body in
 * memory, in place within a stream, or in a temporary file, while the format and 64-bit size
 * chunks hold their fields as plain members. Loading and saving start in ChunkBase, which handles
 * the 32-bit size field but not the id, so the stream must stand at the size field by then.
 * m_nLoadedSize keeps the size taken from the file, whereas m_nSize is what the chunk holds now
 * and grows with writes.
 */
#include "media/src/Services/RiffChunks_MEDIA.h"

#include <algorithm>
#include <cstring>

namespace QZ::MEDIA {

namespace {

constexpr uint64_t kCopyPiece = 1024;
// A chunk may announce this many bytes more than the storage holds (files
// cut a little short by careless writers still load).
constexpr int64_t kSizeTolerance = 32;
// Over a storage that cannot tell its length, a chunk kept in memory may be
// at most this large (no allocation on a corrupt size alone).
constexpr uint32_t kMaxUnmeasuredSize = 16u << 20;

} // namespace

ChunkBase::~ChunkBase() = default;

void ChunkBase::load(GP::Stream* stream)
{
    m_nSize = stream->readU32();
    m_nLoadedSize = m_nSize;
}

void ChunkBase::save(GP::Stream* stream)
{
    // A size too large for the 32-bit field is written as kSizeInDs64; the true value then has to
    // come from the 64-bit sizes of a DataSize64Chunk.
    stream->writeU32(static_cast<uint32_t>(std::min<uint64_t>(getChunkSize(), kSizeInDs64)));
}

// Moves the bytes in pieces through the stack, so 2500 bytes go as 1024, 1024 and 452. A short
// read ends the copy, and the result tells how many bytes the source gave.
uint64_t ChunkBase::copy(GP::Stream* target, GP::Stream* source, uint64_t count)
{
    uint8_t piece[kCopyPiece];
    uint64_t moved = 0;
    while (moved < count) {
        const uint64_t want = std::min(kCopyPiece, count - moved);
        const uint64_t got = source->readRaw(piece, want);
        if (got == 0)
            break;
        target->writeRaw(piece, got);
        moved += got;
        if (got < want)
            break;
    }
    return moved;
}

// ---- MemoryCachedChunk

MemoryCachedChunk::MemoryCachedChunk(uint32_t id) : ChunkBase(id)
{
    m_data.init(GP::IStorage::eReadWrite, uint64_t(0), uint64_t(1024));
}

MemoryCachedChunk::~MemoryCachedChunk() = default;

uint8_t* MemoryCachedChunk::room(uint64_t size)
{
    GP::MemoryStorage& storage = m_data.getMemoryStorage();
    if (storage.getSize() < size && !storage.reserve(size))
        return nullptr;
    return storage.getBuffer();
}

ChunkBase* MemoryCachedChunk::createCopy() const
{
    auto* copy = new MemoryCachedChunk(m_nID);
    if (m_nSize != 0)
        copy->write(m_data.getBuffer(), 0, static_cast<unsigned>(m_nSize));
    copy->m_nLoadedSize = m_nLoadedSize;
    return copy;
}

void MemoryCachedChunk::load(GP::Stream* stream)
{
    ChunkBase::load(stream);
    const int64_t remaining = stream->getStorage() ? stream->getStorage()->getRemaining() : -1;
    // The size is checked before memory is reserved for it. With 100 bytes remaining, 132 is
    // accepted and the missing 32 bytes become zeros, while 133 leaves an empty chunk and the
    // stream just behind the size field.
    const bool tooLarge = remaining >= 0 ? int64_t(m_nSize) > remaining + kSizeTolerance : m_nSize > kMaxUnmeasuredSize;
    if (m_nSize > uint64_t(INT32_MAX) || tooLarge) {
        m_nSize = 0;
        m_nLoadedSize = 0;
        return;
    }
    uint8_t* buffer = room(m_nSize);
    if (!buffer) {
        m_nSize = 0;
        m_nLoadedSize = 0;
        return;
    }
    const uint64_t got = m_nSize != 0 ? stream->readRaw(buffer, m_nSize) : 0;
    // Bytes within the tolerance that the file lacks read as zeros.
    if (got < m_nSize)
        std::memset(buffer + got, 0, m_nSize - got);
}

void MemoryCachedChunk::save(GP::Stream* stream)
{
    ChunkBase::save(stream);
    if (m_nSize != 0)
        stream->writeRaw(m_data.getBuffer(), m_nSize);
}

unsigned MemoryCachedChunk::read(void* target, uint64_t offset, unsigned length)
{
    // This test also keeps m_nSize - offset from wrapping below. With 10 bytes held, a read of 4
    // at offset 8 gives 2.
    if (offset >= m_nSize)
        return 0;
    const auto n = static_cast<unsigned>(std::min<uint64_t>(length, m_nSize - offset));
    std::memcpy(target, m_data.getBuffer() + offset, n);
    return n;
}

unsigned MemoryCachedChunk::write(const void* source, uint64_t offset, unsigned length)
{
    // Kept in memory and written whole: a 32-bit size at most.
    const uint64_t end = offset + length;
    if (end > kSizeInDs64)
        return 0;
    uint8_t* buffer = room(end);
    if (!buffer)
        return 0;
    // A write past the end must not expose old buffer contents: with size 4, writing 2 bytes at
    // offset 10 zeroes bytes 4 to 9 and makes the size 12.
    if (offset > m_nSize)
        std::memset(buffer + m_nSize, 0, size_t(offset - m_nSize));
    std::memcpy(buffer + offset, source, length);
    m_nSize = std::max(m_nSize, end);
    return length;
}

// ---- StreamedChunk

ChunkBase* StreamedChunk::createCopy() const
{
    // The copy refers to the same bytes of the same stream, so a write through one shows in the
    // other, though each keeps its own m_nSize.
    auto* copy = new StreamedChunk(m_nID);
    copy->m_pStream = m_pStream;
    copy->m_nDataStart = m_nDataStart;
    copy->m_nSize = m_nSize;
    copy->m_nLoadedSize = m_nLoadedSize;
    return copy;
}

void StreamedChunk::setStream(GP::Stream* stream)
{
    m_pStream = stream;
    // The current position becomes offset 0 of the body, so the stream must stand at the first
    // body byte. Without a storage the start is -1, which seekTo refuses.
    m_nDataStart = stream && stream->getStorage() ? stream->getStorage()->getPos() : -1;
}

void StreamedChunk::load(GP::Stream* stream)
{
    ChunkBase::load(stream);
    setStream(stream);
}

bool StreamedChunk::seekTo(uint64_t offset)
{
    if (!m_pStream || !m_pStream->getStorage() || m_nDataStart < 0 || offset > uint64_t(INT64_MAX - m_nDataStart))
        return false;
    GP::IStorage* storage = m_pStream->getStorage();
    const int64_t target = m_nDataStart + int64_t(offset);
    return storage->seek(target, GP::IStorage::eFromBegin) == target && storage->isOk();
}

void StreamedChunk::save(GP::Stream* stream)
{
    ChunkBase::save(stream);
    // Saved into its own stream, the chunk writes only its size, since the body is not copied onto
    // itself; the position then stays just behind the size field.
    if (stream == m_pStream || !seekTo(0))
        return;
    copy(stream, m_pStream, m_nSize);
}

unsigned StreamedChunk::read(void* target, uint64_t offset, unsigned length)
{
    if (offset >= m_nSize || !seekTo(offset))
        return 0;
    return static_cast<unsigned>(m_pStream->readRaw(target, std::min<uint64_t>(length, m_nSize - offset)));
}

unsigned StreamedChunk::write(const void* source, uint64_t offset, unsigned length)
{
    if (offset > m_nSize) {
        static const uint8_t zeros[1024] = {};
        if (!seekTo(m_nSize))
            return 0;
        // The gap is filled with real zeros from the old end: size 100 and offset 2500 need 2400
        // bytes, written as 1024, 1024 and 352. The size moves on only once the gap is complete.
        for (uint64_t gap = offset - m_nSize; gap != 0;) {
            const auto n = static_cast<uint32_t>(std::min<uint64_t>(gap, sizeof zeros));
            if (m_pStream->writeRaw(zeros, n) != n)
                return 0;
            gap -= n;
        }
        m_nSize = offset;
    }
    if (!seekTo(offset))
        return 0;
    const auto written = static_cast<unsigned>(m_pStream->writeRaw(source, length));
    m_nSize = std::max(m_nSize, offset + written);
    return written;
}

// ---- CachedStreamedChunk

bool CachedStreamedChunk::setTmpFileName(const GP::FileName& name)
{
    return m_file.open(name, GP::IStorage::eReadWrite);
}

ChunkBase* CachedStreamedChunk::createCopy() const
{
    // The copy lives in memory, so it does not depend on this chunk's temporary file. The
    // const_cast is needed because read moves the file position.
    auto* copy = new MemoryCachedChunk(m_nID);
    auto* self = const_cast<CachedStreamedChunk*>(this);
    uint8_t piece[kCopyPiece];
    for (uint64_t done = 0; done < m_nSize;) {
        const auto want = static_cast<unsigned>(std::min<uint64_t>(sizeof piece, m_nSize - done));
        const unsigned got = self->read(piece, done, want);
        if (got == 0)
            break;
        copy->write(piece, done, got);
        done += got;
    }
    return copy;
}

void CachedStreamedChunk::load(GP::Stream* stream)
{
    ChunkBase::load(stream);
    // The size becomes the number of bytes that arrived, so a body cut short shrinks the chunk,
    // where MemoryCachedChunk fills up with zeros.
    if (m_file.getStorage() && m_file.getStorage()->seek(0, GP::IStorage::eFromBegin) == 0)
        m_nSize = copy(&m_file, stream, m_nSize);
}

void CachedStreamedChunk::save(GP::Stream* stream)
{
    ChunkBase::save(stream);
    if (m_file.getStorage() && m_file.getStorage()->seek(0, GP::IStorage::eFromBegin) == 0)
        copy(stream, &m_file, m_nSize);
}

unsigned CachedStreamedChunk::read(void* target, uint64_t offset, unsigned length)
{
    GP::IStorage* storage = m_file.getStorage();
    if (offset >= m_nSize || !storage || storage->seek(int64_t(offset), GP::IStorage::eFromBegin) != int64_t(offset))
        return 0;
    return static_cast<unsigned>(m_file.readRaw(target, std::min<uint64_t>(length, m_nSize - offset)));
}

unsigned CachedStreamedChunk::write(const void* source, uint64_t offset, unsigned length)
{
    // Saved whole into its list's file: a 32-bit size at most.
    GP::IStorage* storage = m_file.getStorage();
    if (!storage || offset + length > kSizeInDs64 ||
        storage->seek(int64_t(offset), GP::IStorage::eFromBegin) != int64_t(offset))
        return 0;
    const auto written = static_cast<unsigned>(m_file.writeRaw(source, length));
    m_nSize = std::max(m_nSize, offset + written);
    return written;
}

// ---- WaveFormatChunk

namespace {

// The standard sub-format GUIDs of the extensible form share these bytes
// after their first two (the tag): xxxx0000-0000-0010-8000-00AA00389B71.
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// cbSize, valid bits and channel mask come before the GUID.
constexpr uint32_t kExtensibleSize = 40;

} // namespace

WaveFormatChunk::WaveFormatChunk() : ChunkBase(0x666D7420)
{
    m_nSize = 16;
}

ChunkBase* WaveFormatChunk::createCopy() const
{
    auto* copy = new WaveFormatChunk;
    copy->m_block = m_block;
    copy->m_nSubFormat = m_nSubFormat;
    return copy;
}

void WaveFormatChunk::load(GP::Stream* stream)
{
    ChunkBase::load(stream);
    m_block.wFormatTag = stream->readU16();
    m_block.nChannels = stream->readU16();
    m_block.nSamplesPerSec = stream->readU32();
    m_block.nAvgBytesPerSec = stream->readU32();
    m_block.nBlockAlign = stream->readU16();
    m_block.wBitsPerSample = stream->readU16();
    // The 16 bytes are read before the size is judged. In a shorter chunk some of them lie beyond
    // its body, so the fields are replaced by tag 1 and zeros.
    if (m_nLoadedSize < 16)
        m_block = WaveFormatBlock{1, 0, 0, 0, 0, 0};
    m_nSubFormat = 0;
    // 40 is the 16 bytes above plus these 24: cbSize at 0, valid bits at 2, channel mask at 4 and
    // the GUID at 8. The GUID's first two bytes are the tag, low byte first, so 03 00 gives 3.
    // With another tail m_nSubFormat stays 0, and getEncoding answers 0.
    if (m_block.wFormatTag == kTagExtensible && m_nLoadedSize >= kExtensibleSize) {
        uint8_t extension[24];
        if (stream->readRaw(extension, sizeof extension) == sizeof extension &&
            std::memcmp(extension + 10, kSubFormatTail, sizeof kSubFormatTail) == 0)
            m_nSubFormat = static_cast<uint16_t>(extension[8] | extension[9] << 8);
    }
    m_nSize = 16;
}

uint16_t WaveFormatChunk::getEncoding() const
{
    return m_block.wFormatTag == kTagExtensible ? m_nSubFormat : m_block.wFormatTag;
}

void WaveFormatChunk::save(GP::Stream* stream)
{
    m_nSize = 16;
    // Derived anew from the other fields, in the member as well as in the file: 48000 Hz, 2
    // channels and 3 bytes per sample give 288000.
    m_block.nAvgBytesPerSec = m_block.nSamplesPerSec * m_block.nChannels * bytesPerSample(m_block.wBitsPerSample);
    ChunkBase::save(stream);
    // The extension is not written, so a recognised sub-format takes the place of the extensible
    // tag.
    const uint16_t tag = m_block.wFormatTag == kTagExtensible && m_nSubFormat != 0 ? m_nSubFormat : m_block.wFormatTag;
    stream->writeU16(tag);
    stream->writeU16(m_block.nChannels);
    stream->writeU32(m_block.nSamplesPerSec);
    stream->writeU32(m_block.nAvgBytesPerSec);
    stream->writeU16(m_block.nBlockAlign);
    stream->writeU16(m_block.wBitsPerSample);
}

// ---- DataSize64Chunk

namespace {

// A 64-bit field as two 32-bit halves in the stream's byte order.
uint64_t readU64(GP::Stream* stream)
{
    // Separate statements fix the order of the two reads. In a little-endian stream the low half
    // comes first: halves 1 and 2 give 2 * 2^32 + 1 = 8589934593.
    const uint64_t first = stream->readU32();
    const uint64_t second = stream->readU32();
    return stream->getByteOrder() == GP::Endian::eLittleEndian ? second << 32 | first : first << 32 | second;
}

void writeU64(GP::Stream* stream, uint64_t value)
{
    const auto low = static_cast<uint32_t>(value), high = static_cast<uint32_t>(value >> 32);
    const bool little = stream->getByteOrder() == GP::Endian::eLittleEndian;
    stream->writeU32(little ? low : high);
    stream->writeU32(little ? high : low);
}

} // namespace

DataSize64Chunk::DataSize64Chunk(uint32_t id) : ChunkBase(id)
{
    m_nSize = kBodySize;
}

ChunkBase* DataSize64Chunk::createCopy() const
{
    auto* copy = new DataSize64Chunk(m_nID);
    copy->m_nRiffSize = m_nRiffSize;
    copy->m_nDataSize = m_nDataSize;
    copy->m_nFrames = m_nFrames;
    copy->m_bComplete = m_bComplete;
    return copy;
}

void DataSize64Chunk::load(GP::Stream* stream)
{
    ChunkBase::load(stream);
    m_bComplete = false;
    m_nRiffSize = m_nDataSize = m_nFrames = 0;
    if (m_nLoadedSize < kBodySize)
        return;
    // Read into locals and taken over only if the stream is still good after the third, so a
    // cut-off chunk leaves zeros and m_bComplete false, not a mix.
    const uint64_t riffSize = readU64(stream);
    const uint64_t dataSize = readU64(stream);
    const uint64_t frames = readU64(stream);
    if (!stream->isOk())
        return;
    m_nRiffSize = riffSize;
    m_nDataSize = dataSize;
    m_nFrames = frames;
    m_bComplete = true;
    m_nSize = kBodySize;
}

void DataSize64Chunk::save(GP::Stream* stream)
{
    m_nSize = kBodySize;
    ChunkBase::save(stream);
    writeU64(stream, m_nRiffSize);
    writeU64(stream, m_nDataSize);
    writeU64(stream, m_nFrames);
    // The number of size table entries, none here. It brings the body to 3 * 8 + 4 = 28 bytes.
    stream->writeU32(0);
}

void DataSize64Chunk::setSizes(uint64_t riffSize, uint64_t dataSize, uint64_t frames)
{
    // save writes the same length under either id, so a junk chunk can turn into the size chunk
    // without moving what follows it.
    m_nID = kDs64;
    m_nRiffSize = riffSize;
    m_nDataSize = dataSize;
    m_nFrames = frames;
}

void DataSize64Chunk::clearSizes()
{
    setSizes(0, 0, 0);
    // Must come after setSizes, which sets the id to kDs64.
    m_nID = kJunk;
}

} // namespace QZ::MEDIA
