/*
 * Reads a tree of chunks, each an 8-byte header of little-endian tag and size followed by its
 * content. Attaching opens the root chunk; callers then pair descend() with ascend() and call
 * read() inside data chunks. The top of m_stack holds the bytes still unread in the open chunk,
 * and this count bounds reads and nested chunks alike. Errors go through fail(), and the methods
 * refuse to work once m_ok is false.
 */
#include "gp/src/Common/TaggedReadStream_GP.h"

#include "gp/src/Common/Endian_GP.h"

#include <algorithm>

namespace QZ::GP {

namespace {

bool tagMatches(uint32_t requested, uint32_t found)
{
    // The wildcard takes whatever tag is found except the wildcard value itself.
    if (requested == TaggedStream::kWildcardTag)
        return found != TaggedStream::kWildcardTag;
    const uint32_t id = TaggedStream::kIdentityMask;
    const uint32_t variant = TaggedStream::kVariantMask;
    if ((found & id) != (requested & id) || (found & variant) == 0)
        return false;
    // A request without variant bits accepts any variant found, while one with them needs an exact
    // match.
    return (requested & variant) == 0 || (requested & variant) == (found & variant);
}

} // namespace

TaggedReadStream::TaggedReadStream()
    : m_optionalRest(false)
{
}

TaggedReadStream::~TaggedReadStream()
{
    detachStorage();
}

bool TaggedReadStream::attachStorage(IStorage* storage, bool flag)
{
    m_optionalRest = false;
    if (!preAttachStorage(storage, flag))
        return false;
    const auto mode = storage->getAccessMode();
    // The mode is tested first, so a storage that cannot be read is given up before a header is
    // taken from it.
    if ((mode != IStorage::eRead && mode != IStorage::eReadWrite) || descend(kRootTag) == 0) {
        return abandonStorage();
    }
    return true;
}

void TaggedReadStream::detachStorage()
{
    if (m_pStorage && m_ok) {
        // This closes the root. Anything left on the stack afterwards is a chunk the caller never
        // ascended from, which counts as an error.
        ascend();
        if (!m_stack.empty())
            fail();
    }
    m_pStorage = nullptr;
    m_inDataChunk = false;
    m_optionalRest = false;
    clearStack();
}

int64_t TaggedReadStream::readStorage(void* buffer, int32_t count)
{
    if (!m_ok || !m_pStorage || count < 0) {
        fail();
        return 0;
    }
    const uint64_t got = m_pStorage->read(buffer, static_cast<uint64_t>(count));
    if (!m_pStorage->isOk())
        fail();
    return static_cast<int64_t>(got);
}

uint32_t TaggedReadStream::descend(uint32_t tag)
{
    if (!m_ok || !m_pStorage)
        return 0;
    if (m_inDataChunk || m_stack.size() >= kMaxDepth) {
        fail();
        return 0;
    }
    // The header itself must lie inside the open chunk.
    if (!m_stack.empty() && m_stack.back() < 8) {
        fail();
        return 0;
    }
    uint8_t header[8];
    if (readStorage(header, 8) != 8) {
        fail();
        return 0;
    }
    const uint32_t found = Endian::getLittle32(header);
    const int32_t size = static_cast<int32_t>(Endian::getLittle32(header + 4));
    // A size field of 0x80000000 or more turns negative in the cast and is refused.
    if (!tagMatches(tag, found) || size < 0) {
        fail();
        return 0;
    }
    if (!m_stack.empty()) {
        int64_t& parent = m_stack.back();
        if (size > parent - 8) {
            fail();
            return 0;
        }
        // The parent is charged for header and content at once, whether or not the content gets
        // read: with 100 bytes left, a child of 20 leaves 72.
        parent -= int64_t(size) + 8;
    } else {
        // The root has no parent to bound it, so the storage's remaining count does; a negative
        // count means unknown and skips the test.
        const int64_t remaining = m_pStorage->getRemaining();
        if (remaining >= 0 && size > remaining) {
            fail();
            return 0;
        }
    }
    pushStack(size);
    // The chunk found decides: a data chunk met through the wildcard is read
    // as data, never walked as nested chunks.
    m_inDataChunk = (found & kDataChunkBit) != 0;
    m_optionalRest = false;
    return m_ok ? found : 0;
}

bool TaggedReadStream::read(void* buffer, int32_t count)
{
    if (!m_ok)
        return false;
    if (!m_inDataChunk || m_stack.empty() || count < 0)
        return fail();
    int64_t& left = m_stack.back();
    // With 2 bytes left and 4 wanted, the optional part delivers 2 and returns false with the
    // stream still usable; elsewhere the same request fails before anything is read.
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, left));
    if (n < count && !m_optionalRest)
        return fail();
    const int64_t got = readStorage(buffer, n);
    left -= got;
    return m_ok && got == count;
}

bool TaggedReadStream::readChars(char* buffer, int32_t count, eReadCharConversion conversion)
{
    if (!m_ok)
        return false;
    if (conversion != eNoConversion)
        return fail();
    // The characters follow a marker byte that must be 1 and that counts against the chunk's
    // bytes; no terminator is added.
    uint8_t marker = 0;
    if (!read(&marker, 1))
        return false;
    if (marker != 1)
        return fail();
    return read(buffer, count);
}

void TaggedReadStream::beginUnnecessary()
{
    if (!m_ok)
        return;
    if (!m_inDataChunk) {
        fail();
        return;
    }
    m_optionalRest = true;
}

bool TaggedReadStream::ascend()
{
    if (!m_ok)
        return false;
    const int64_t left = popStack();
    // Skipping the unread rest puts the storage at the next sibling's header, so callers may leave
    // a chunk early.
    if (m_ok && left > 0)
        seekStorage(left, IStorage::eFromCurrent);
    // The chunk now on top, if there is one, had a child and so cannot be a data chunk.
    m_inDataChunk = false;
    m_optionalRest = false;
    return m_ok;
}

} // namespace QZ::GP
