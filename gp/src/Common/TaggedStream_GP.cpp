/*
 * Keeps the state that a tagged chunk reader and writer share: the attached storage, a stack of
 * 64-bit values for the open chunks, and an error flag. The flag is sticky: fail clears it, the
 * storage helpers then refuse to work, and preAttachStorage sets it again, so a caller may run
 * several steps and test once.
 */
#include "gp/src/Common/TaggedStream_GP.h"

namespace QZ::GP {

namespace {
// The stack starts with this many entries and grows by as many.
constexpr size_t kStackStep = 50;
} // namespace

TaggedStream::TaggedStream()
    : m_ok(true)
    , m_attachFlag(false)
    , m_inDataChunk(false)
    , m_pStorage(nullptr)
{
}

TaggedStream::~TaggedStream() = default;

bool TaggedStream::fail()
{
    m_ok = false;
    return false;
}

bool TaggedStream::abandonStorage()
{
    m_pStorage = nullptr;
    m_inDataChunk = false;
    clearStack();
    return fail();
}

bool TaggedStream::setStreamError(bool error)
{
    if (error)
        m_ok = false;
    return !m_ok;
}

// The reader's wildcard 0x007DF7DF has no variant bits, so it is refused here; the root tag
// passes, with variant bits 0x02000000 and low bits 0x3A.
bool TaggedStream::isValidWriteTag(uint32_t tag)
{
    return (tag & kVariantMask) != 0 && (tag & 0x3F) != 0x3F;
}

int64_t TaggedStream::tellStorage()
{
    // The 0 returned here is also a valid position, so callers must test m_ok before using it.
    if (!m_ok || !m_pStorage)
        return 0;
    const int64_t position = m_pStorage->getPos();
    if (!m_pStorage->isOk() || position < 0) {
        fail();
        return 0;
    }
    return position;
}

bool TaggedStream::seekStorage(int64_t offset, IStorage::eSeekMode mode)
{
    if (!m_ok || !m_pStorage)
        return fail();
    m_pStorage->seek(offset, mode);
    if (!m_pStorage->isOk())
        return fail();
    return true;
}

bool TaggedStream::preAttachStorage(IStorage* storage, bool flag)
{
    m_ok = true;
    m_inDataChunk = false;
    m_attachFlag = flag;
    m_pStorage = storage;
    clearStack();
    if (!storage || !storage->isOk()) {
        m_pStorage = nullptr;
        return false;
    }
    return true;
}

bool TaggedStream::pushStack(int64_t value)
{
    if (m_stack.size() == m_stack.capacity())
        m_stack.reserve(m_stack.capacity() + kStackStep);
    m_stack.push_back(value);
    return true;
}

int64_t TaggedStream::popStack()
{
    if (m_stack.empty()) {
        fail();
        return 0;
    }
    const int64_t value = m_stack.back();
    m_stack.pop_back();
    return value;
}

void TaggedStream::clearStack()
{
    m_stack.clear();
}

} // namespace QZ::GP
