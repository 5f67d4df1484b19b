/*
 * Translates between positions in a window and positions in the storage beneath it. No position is
 * kept here: getPos, getRemaining, read and seek ask the underlying storage afresh, so moving that
 * storage directly moves the window's position too. A successful init opens the window, and
 * deInit, which the destructor and a failed init also run, returns the object to the closed state.
 */
#include "gp/src/Common/RangeLimitingStorage_GP.h"

#include <algorithm>
#include <limits>

namespace QZ::GP {

namespace {
constexpr uint64_t kMaxPos = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
} // namespace

RangeLimitingStorage::RangeLimitingStorage()
    : m_pUnderlying(nullptr)
    , m_owns(false)
    , m_start(0)
    , m_length(0)
{
}

RangeLimitingStorage::~RangeLimitingStorage()
{
    deInit();
}

// The end itself counts as inside, so the storage may stand just past the last byte: with start
// 100 and length 50, positions 100 to 150 pass and 151 fails. Testing against m_start first keeps
// the unsigned subtraction from wrapping.
bool RangeLimitingStorage::inWindow(int64_t underlyingPos) const
{
    if (underlyingPos < 0 || static_cast<uint64_t>(underlyingPos) < m_start)
        return false;
    return m_length == 0 || static_cast<uint64_t>(underlyingPos) - m_start <= m_length;
}

bool RangeLimitingStorage::init(uint64_t start, uint64_t length, IStorage* underlying, bool owns)
{
    deInit();
    if (!underlying)
        return false;
    // The fields are filled before the checks because inWindow reads them and because deInit must
    // find an owned storage to delete it on failure.
    m_pUnderlying = underlying;
    m_owns = owns;
    m_start = start;
    m_length = length;
    // Testing start first keeps kMaxPos - start from wrapping; together the tests make sure the
    // window's end fits in an int64_t.
    const bool fits = start <= kMaxPos && length <= kMaxPos - start;
    if (!fits || !inWindow(underlying->getPos())) {
        deInit();
        return false;
    }
    m_eAccessMode = underlying->getAccessMode();
    m_eStatus = eOk;
    return true;
}

void RangeLimitingStorage::deInit()
{
    if (m_owns)
        delete m_pUnderlying;
    m_pUnderlying = nullptr;
    m_owns = false;
    m_start = 0;
    m_length = 0;
    m_eAccessMode = eNoAccess;
    m_eStatus = eClosed;
}

int64_t RangeLimitingStorage::getPos() const
{
    if (m_eStatus == eClosed || !m_pUnderlying)
        return -1;
    const int64_t p = m_pUnderlying->getPos();
    return inWindow(p) ? p - static_cast<int64_t>(m_start) : -1;
}

bool RangeLimitingStorage::getStoragePos(uint64_t& position) const
{
    if (!m_pUnderlying)
        return false;
    const int64_t p = m_pUnderlying->getPos();
    if (inWindow(p)) {
        position = static_cast<uint64_t>(p) - m_start;
        return true;
    }
    position = static_cast<uint64_t>(p);
    return false;
}

int64_t RangeLimitingStorage::getRemaining() const
{
    if (m_eStatus == eClosed || !m_pUnderlying)
        return -1;
    if (m_length == 0)
        return m_pUnderlying->getRemaining();
    const int64_t p = m_pUnderlying->getPos();
    if (!inWindow(p))
        return 0;
    return static_cast<int64_t>(m_start + m_length - static_cast<uint64_t>(p));
}

uint64_t RangeLimitingStorage::read(void* buffer, uint64_t count)
{
    if (!isOk())
        return 0;
    if (m_length != 0) {
        const int64_t p = m_pUnderlying->getPos();
        if (!inWindow(p))
            return 0;
        // At 140 in a window from 100 to 150, a request for 20 bytes is cut to 10.
        count = std::min(count, m_start + m_length - static_cast<uint64_t>(p));
    }
    return m_pUnderlying->read(buffer, count);
}

uint64_t RangeLimitingStorage::write(const void* buffer, uint64_t count)
{
    if (!isOk())
        return 0;
    return m_pUnderlying->write(buffer, count);
}

int64_t RangeLimitingStorage::seek(int64_t offset, eSeekMode mode)
{
    if (m_eStatus == eClosed || !m_pUnderlying)
        return -1;
    if (offset < 0 && mode != eFromCurrent) {
        m_eStatus = eError;
        return getPos();
    }
    const uint64_t uoffset = static_cast<uint64_t>(offset);
    switch (mode) {
    case eFromCurrent:
        m_pUnderlying->seek(offset, eFromCurrent);
        break;
    case eFromEnd:
        if (m_length != 0) {
            if (uoffset > m_length) {
                m_eStatus = eError;
                return getPos();
            }
            // Start 100, length 50 and offset 10 lead to 140; the check above keeps the target
            // from falling before the window's start.
            m_pUnderlying->seek(static_cast<int64_t>(m_start + m_length - uoffset), eFromBegin);
        } else {
            m_pUnderlying->seek(offset, eFromEnd);
        }
        break;
    case eFromBegin:
        if (uoffset > kMaxPos - m_start) {
            m_eStatus = eError;
            return getPos();
        }
        m_pUnderlying->seek(static_cast<int64_t>(m_start + uoffset), eFromBegin);
        break;
    default:
        break;
    }
    if (m_pUnderlying->getStatus() != eOk) {
        m_eStatus = m_pUnderlying->getStatus();
        return getPos();
    }
    // The move is not undone when it leaves the window: the status becomes eError and getPos gives
    // -1. Landing exactly on the end gives eEnd, and a later seek back inside restores eOk.
    const int64_t p = m_pUnderlying->getPos();
    if (!inWindow(p))
        m_eStatus = eError;
    else if (m_length != 0 && static_cast<uint64_t>(p) - m_start == m_length)
        m_eStatus = eEnd;
    else
        m_eStatus = eOk;
    return getPos();
}

} // namespace QZ::GP
