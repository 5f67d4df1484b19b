// Writes nested tagged chunks whose sizes are patched in when each chunk is
// left. Over a compressed container storage, sizes cannot be patched inside
// compressed data: pending chunk headers are then held in a ring buffer
// and, when it fills, written in small uncompressed blocks of the container
// whose bytes can be patched in the container's own storage later.
#pragma once

#include "gp/src/Common/TaggedStream_GP.h"

#include <memory>

namespace QZ::GP {

class CompressedStorage;

class TaggedWriteStream : public TaggedStream {
public:
    static constexpr int32_t kDefaultBufferSize = 200000;
    // Smallest ring accepted: it must hold a few chunk headers.
    static constexpr int32_t kMinBufferSize = 256;
    // Pending headers whose size fields lie within this many bytes of the
    // oldest one share one uncompressed block.
    static constexpr int64_t kHeaderGroupSpan = 100;

    TaggedWriteStream();
    ~TaggedWriteStream();

    // A compressed container storage goes to attachCompressedStorage;
    // otherwise access mode 2 or 3 and status 1 or 2; opens the root chunk.
    bool attachStorage(IStorage* storage, bool flag);
    // Buffered writing over a compressed container storage, with a ring of
    // bufferSize bytes (200000 when 0 or less).
    bool attachCompressedStorage(IStorage* storage, int32_t bufferSize, bool flag);
    // Closes the root chunk (every other chunk must have been closed), frees
    // the ring and drops the storages. Detach before closing the storage.
    void detachStorage();

    bool descend(uint32_t tag);
    bool write(const void* data, int32_t count);
    // The text marker byte 1, then the characters.
    bool writeChars(const char* text, int32_t count);
    bool ascend();

    bool writeStorage(const void* data, int64_t count);
    bool writeBuffer(const void* data, int64_t count);
    bool flushBufferBytes(int64_t count);
    bool flushOpenBufferSegment();
    // Copies into the ring at an index, wrapping at its end.
    void copyToBufferPosUnsafe(int64_t offset, const void* data, int64_t count);

private:
    bool buffered() const { return m_pRing != nullptr; }
    bool headerPending() const { return m_firstPending < m_stack.size(); }
    size_t depth() const { return buffered() ? m_stack.size() / 2 : m_stack.size(); }
    bool ascendUnbuffered();
    bool ascendBuffered();
    void releaseBuffer();

    std::unique_ptr<uint8_t[]> m_pRing;
    int64_t m_bufferSize;
    int64_t m_held;
    int64_t m_writeOffset;
    size_t m_firstPending;
    CompressedStorage* m_pCompressed;
    IStorage* m_pUnderlying;
};

} // namespace QZ::GP
