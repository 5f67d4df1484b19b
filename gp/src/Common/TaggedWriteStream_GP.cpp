/*
 * Writes each chunk as its tag, a zero size field and its content, then fills in the size when the
 * chunk is left. On a plain storage the stack holds one entry per open chunk, the size field's
 * position. With a ring it holds two: the field's position in the container's own storage, or -1
 * while the field is in the ring, then its position in the container's data. m_firstPending
 * indexes the first open chunk whose size field is not yet flushed; the ring starts at that field
 * and is emptied once none is left.
 */
#include "gp/src/Common/TaggedWriteStream_GP.h"

#include "gp/src/Common/CompressedStorage_GP.h"
#include "gp/src/Common/Endian_GP.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace QZ::GP {

TaggedWriteStream::TaggedWriteStream()
    : m_bufferSize(0)
    , m_held(0)
    , m_writeOffset(0)
    , m_firstPending(0)
    , m_pCompressed(nullptr)
    , m_pUnderlying(nullptr)
{
}

// Closing the root chunk writes to the storage, so a storage still attached must outlive this
// object.
TaggedWriteStream::~TaggedWriteStream()
{
    detachStorage();
}

void TaggedWriteStream::releaseBuffer()
{
    m_pRing.reset();
    m_bufferSize = 0;
    m_held = 0;
    m_writeOffset = 0;
    m_firstPending = 0;
    m_pCompressed = nullptr;
    m_pUnderlying = nullptr;
}

bool TaggedWriteStream::attachStorage(IStorage* storage, bool flag)
{
    if (storage && (storage->getCapabilities() & IStorage::eCompressedContainer) != 0)
        return attachCompressedStorage(storage, -1, flag);
    releaseBuffer();
    if (!preAttachStorage(storage, flag))
        return false;
    const auto mode = storage->getAccessMode();
    if ((mode != IStorage::eWrite && mode != IStorage::eReadWrite) || !descend(kRootTag)) {
        return abandonStorage();
    }
    return true;
}

bool TaggedWriteStream::attachCompressedStorage(IStorage* storage, int32_t bufferSize, bool flag)
{
    releaseBuffer();
    if (!preAttachStorage(storage, flag))
        return false;
    const auto mode = storage->getAccessMode();
    auto* compressed = dynamic_cast<CompressedStorage*>(storage);
    bool ok = (mode == IStorage::eWrite || mode == IStorage::eReadWrite) && compressed &&
              (storage->getCapabilities() & IStorage::eCompressedContainer) != 0 &&
              compressed->getUnderlyingStorage() != nullptr;
    if (ok) {
        m_bufferSize = bufferSize <= 0 ? kDefaultBufferSize : std::max(bufferSize, kMinBufferSize);
        m_pRing.reset(new (std::nothrow) uint8_t[static_cast<size_t>(m_bufferSize)]);
        m_pCompressed = compressed;
        m_pUnderlying = compressed->getUnderlyingStorage();
        // The ring must exist before this descend: buffered() tests it, and the root chunk needs
        // the two-entry stack layout.
        ok = m_pRing != nullptr && descend(kRootTag);
    }
    if (!ok) {
        releaseBuffer();
        return abandonStorage();
    }
    return true;
}

void TaggedWriteStream::detachStorage()
{
    if (m_pStorage && m_ok) {
        ascend();
        if (!m_stack.empty())
            fail();
    }
    releaseBuffer();
    m_pStorage = nullptr;
    m_inDataChunk = false;
    clearStack();
}

bool TaggedWriteStream::writeStorage(const void* data, int64_t count)
{
    if (!m_ok || !m_pStorage || count < 0)
        return fail();
    if (count == 0)
        return true;
    if (m_pStorage->write(data, static_cast<uint64_t>(count)) != static_cast<uint64_t>(count) ||
        !m_pStorage->isOk())
        return fail();
    return true;
}

// Checks nothing: offset must lie inside the ring and count must not exceed its size, or the
// copies could overrun it. With a 256-byte ring, 10 bytes at index 250 become 6 there and 4 at
// index 0.
void TaggedWriteStream::copyToBufferPosUnsafe(int64_t offset, const void* data, int64_t count)
{
    if (count <= 0)
        return;
    const uint8_t* src = static_cast<const uint8_t*>(data);
    const int64_t first = std::min(count, m_bufferSize - offset);
    std::memcpy(m_pRing.get() + offset, src, static_cast<size_t>(first));
    if (count > first)
        std::memcpy(m_pRing.get(), src + first, static_cast<size_t>(count - first));
}

bool TaggedWriteStream::writeBuffer(const void* data, int64_t count)
{
    if (!m_ok)
        return false;
    // Each round flushes at least one pending header, so this ends with enough room or an empty
    // ring. Data larger than the ring thus pushes out every header and then goes straight to the
    // storage.
    while (m_ok && count > m_bufferSize - m_held && m_held > 0)
        flushOpenBufferSegment();
    if (!m_ok)
        return false;
    // The ring can be empty while a header is pending, right after descend pushed its entries; the
    // size field must still enter the ring.
    if (m_held > 0 || headerPending()) {
        // The ring never takes more than its room.
        if (count > m_bufferSize - m_held)
            return fail();
        copyToBufferPosUnsafe(m_writeOffset, data, count);
        m_writeOffset = (m_writeOffset + count) % m_bufferSize;
        m_held += count;
        return true;
    }
    return writeStorage(data, count);
}

bool TaggedWriteStream::flushBufferBytes(int64_t count)
{
    if (!m_ok)
        return false;
    if (count < 0 || count > m_held)
        return fail();
    // Index of the oldest held byte; adding the size keeps the dividend from going negative. With
    // size 256, write index 10 and 50 held, it is 216, so a full flush writes 40 bytes from there
    // and 10 from index 0.
    const int64_t start = (m_writeOffset - m_held + m_bufferSize) % m_bufferSize;
    const int64_t first = std::min(count, m_bufferSize - start);
    if (!writeStorage(m_pRing.get() + start, first))
        return false;
    if (count > first && !writeStorage(m_pRing.get(), count - first))
        return false;
    m_held -= count;
    return true;
}

bool TaggedWriteStream::flushOpenBufferSegment()
{
    if (!m_ok)
        return false;
    if (!headerPending() || !m_pCompressed)
        return fail();
    // A new uncompressed block receives the grouped headers, so that their
    // size fields can be patched in the container's own storage.
    const auto method = m_pCompressed->getCompressionMethod();
    m_pCompressed->setCompressionMethod(CompressedStorage::eCompressionNone);
    m_pCompressed->write(nullptr, 0);
    if (!m_pCompressed->isOk())
        return fail();
    const int64_t start = tellStorage();
    const int64_t underlying = m_pUnderlying->getPos();
    if (!m_ok || underlying < 0)
        return fail();
    size_t i = m_firstPending;
    int64_t groupEnd = start;
    // With start 4 and size fields at 4, 12 and 150, the first two form the group and groupEnd is
    // 16; the third is 146 bytes away. If underlying is 1000, the second field is recorded at
    // 1008, which relies on the block storing its bytes one for one.
    while (i < m_stack.size()) {
        const int64_t sizeField = m_stack[i + 1];
        if (sizeField - start >= kHeaderGroupSpan || sizeField + 4 > start + m_held)
            break;
        m_stack[i] = underlying + (sizeField - start);
        groupEnd = sizeField + 4;
        i += 2;
    }
    if (i == m_firstPending)
        return fail();
    m_firstPending = i;
    if (!flushBufferBytes(groupEnd - start))
        return false;
    // Bytes up to the next pending size field will not be patched, so they go out with the
    // caller's method; that field then becomes the ring's first byte.
    m_pCompressed->setCompressionMethod(method);
    if (!m_pCompressed->isOk())
        return fail();
    if (headerPending())
        return flushBufferBytes(m_stack[m_firstPending + 1] - tellStorage());
    return flushBufferBytes(m_held);
}

bool TaggedWriteStream::descend(uint32_t tag)
{
    if (!m_ok || !m_pStorage)
        return false;
    if (m_inDataChunk || !isValidWriteTag(tag) || depth() >= kMaxDepth)
        return fail();
    uint8_t bytes[4];
    Endian::putLittle32(bytes, tag);
    const uint8_t zero[4] = {};
    if (!buffered()) {
        if (!writeStorage(bytes, 4))
            return false;
        const int64_t sizeField = tellStorage();
        if (!m_ok || !writeStorage(zero, 4))
            return false;
        pushStack(sizeField);
    } else {
        if (!writeBuffer(bytes, 4))
            return false;
        const int64_t sizeField = tellStorage() + m_held;
        if (!m_ok)
            return false;
        // Pushed before the zeros are written: the new entry makes headerPending() true, which
        // sends the size field to the ring even when the tag went straight to the storage.
        pushStack(-1);
        pushStack(sizeField);
        if (!writeBuffer(zero, 4))
            return false;
    }
    m_inDataChunk = (tag & kDataChunkBit) != 0;
    return m_ok;
}

bool TaggedWriteStream::write(const void* data, int32_t count)
{
    if (!m_ok)
        return false;
    if (!m_inDataChunk || count < 0)
        return fail();
    return buffered() ? writeBuffer(data, count) : writeStorage(data, count);
}

bool TaggedWriteStream::writeChars(const char* text, int32_t count)
{
    const uint8_t marker = 1;
    return write(&marker, 1) && write(text, count);
}

bool TaggedWriteStream::ascend()
{
    if (!m_ok)
        return false;
    // The parent is a container, because descend refuses to open a chunk inside a data chunk.
    m_inDataChunk = false;
    return buffered() ? ascendBuffered() : ascendUnbuffered();
}

bool TaggedWriteStream::ascendUnbuffered()
{
    const int64_t end = tellStorage();
    const int64_t sizeField = popStack();
    if (!m_ok)
        return false;
    const int64_t size = end - sizeField - 4;
    if (size < 0 || size > std::numeric_limits<int32_t>::max())
        return fail();
    uint8_t bytes[4];
    Endian::putLittle32(bytes, static_cast<uint32_t>(size));
    return seekStorage(sizeField, IStorage::eFromBegin) && writeStorage(bytes, 4) &&
           seekStorage(end, IStorage::eFromBegin);
}

bool TaggedWriteStream::ascendBuffered()
{
    const int64_t sizeField = popStack();
    const int64_t underlyingPos = popStack();
    const int64_t written = tellStorage();
    if (!m_ok)
        return false;
    // If this chunk's header was already flushed, the index points past the shortened stack;
    // without the clamp, the next chunk opened would not count as pending.
    m_firstPending = std::min(m_firstPending, m_stack.size());
    const int64_t size = written + m_held - sizeField - 4;
    if (size < 0 || size > std::numeric_limits<int32_t>::max())
        return fail();
    uint8_t bytes[4];
    Endian::putLittle32(bytes, static_cast<uint32_t>(size));
    if (underlyingPos != -1) {
        // The size field went out in an uncompressed block: patch it there.
        const int64_t back = m_pUnderlying->getPos();
        m_pUnderlying->seek(underlyingPos, IStorage::eFromBegin);
        const bool patched = m_pUnderlying->isOk() && m_pUnderlying->write(bytes, 4) == 4;
        m_pUnderlying->seek(back, IStorage::eFromBegin);
        if (!patched || !m_pUnderlying->isOk() || m_pUnderlying->getPos() != back)
            return fail();
        return true;
    }
    // The size field is still in the ring.
    const int64_t offset = sizeField - written;
    if (offset < 0 || offset + 4 > m_held)
        return fail();
    const int64_t start = (m_writeOffset - m_held + m_bufferSize) % m_bufferSize;
    copyToBufferPosUnsafe((start + offset) % m_bufferSize, bytes, 4);
    // No open chunk has its size field in the ring any more, so the held bytes are final and can
    // go out.
    if (!headerPending())
        return flushBufferBytes(m_held);
    return true;
}

} // namespace QZ::GP
