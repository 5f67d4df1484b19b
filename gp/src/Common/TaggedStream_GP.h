// What the tagged chunk reader and writer share. The format: one root chunk
// (tag 0x029349BA) holding nested chunks, each a 32-bit tag, a signed
// 32-bit size (the bytes after the size field up to the chunk's end) and
// its content, all in the machine's byte order (little-endian here). Tag
// bits 0-23 identify the chunk, bit 24 marks a data chunk (raw bytes)
// rather than a container, bits 25-31 are a variant that must not be all 0,
// and the low 6 bits must not all be 1.
#pragma once

#include "gp/src/Common/IStorage_GP.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QZ::GP {

class TaggedStream {
public:
    static constexpr uint32_t kRootTag = 0x029349BA;
    // Reader only: accepts whatever chunk comes next.
    static constexpr uint32_t kWildcardTag = 0x007DF7DF;
    static constexpr uint32_t kDataChunkBit = 0x01000000;
    static constexpr uint32_t kVariantMask = 0xFE000000;
    static constexpr uint32_t kIdentityMask = 0x01FFFFFF;
    // Nesting deeper than this is refused: no real document comes near it,
    // and a corrupt file must not make the stack grow without bound.
    static constexpr size_t kMaxDepth = 1024;

    TaggedStream(const TaggedStream&) = delete;
    TaggedStream& operator=(const TaggedStream&) = delete;

    // With true, puts the stream into error; returns whether it is in error.
    bool setStreamError(bool error);
    bool isAttached() const { return m_pStorage != nullptr; }
    bool isOpen() const { return m_pStorage != nullptr && m_pStorage->isOpen(); }

    // The storage's position (0 in error); both put the stream into error
    // when the storage's status is no longer 1 or 2.
    int64_t tellStorage();
    bool seekStorage(int64_t offset, IStorage::eSeekMode mode);

    static bool isValidWriteTag(uint32_t tag);

protected:
    TaggedStream();
    ~TaggedStream();

    // Ok, outside any data chunk, storage and flag stored; the storage's
    // status must be 1 or 2, else it is dropped and false returned.
    bool preAttachStorage(IStorage* storage, bool flag);
    bool pushStack(int64_t value);
    // Popping an empty stack is an error (returns 0).
    int64_t popStack();
    void clearStack();
    bool fail();
    // A failed attach: drops the storage and the stack; returns false.
    bool abandonStorage();

    std::vector<int64_t> m_stack;
    bool m_ok;
    bool m_attachFlag;
    bool m_inDataChunk;
    IStorage* m_pStorage;
};

} // namespace QZ::GP
