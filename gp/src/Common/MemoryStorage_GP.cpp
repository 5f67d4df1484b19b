/*
 * Keeps a position and a status over one block of memory and serves reads, writes and seeks from
 * it. The position stays within 0 to m_size, which the unsigned subtractions rely on. read and
 * write do nothing unless isOk() holds; write and lockArea turn to growFor when the room left is
 * too small. Reaching the end sets eEnd, and a short read, refused growth or bad seek sets eError.
 * A seek from the begin or the end that succeeds sets the status anew.
 */
#include "gp/src/Common/MemoryStorage_GP.h"

#include <cstring>
#include <limits>
#include <new>

namespace QZ::GP {

namespace {
// Growth by a factor adds size * factor per round; a tiny factor could add
// almost nothing each time, so after this many rounds the size jumps to
// what is needed.
constexpr int kMaxFactorRounds = 64;
} // namespace

MemoryStorage::MemoryStorage()
    : m_ownsBuffer(false)
    , m_areaLocked(false)
    , m_pBuffer(nullptr)
    , m_size(0)
    , m_growStep(0)
    , m_growFactor(0.0f)
    , m_position(0)
{
}

MemoryStorage::~MemoryStorage()
{
    deInit();
}

bool MemoryStorage::init(eAccessMode mode, void* buffer, uint64_t size)
{
    // A storage initialised again without deInit drops its old buffer here.
    deInit();
    m_ownsBuffer = false;
    m_areaLocked = false;
    m_pBuffer = static_cast<uint8_t*>(buffer);
    // A null buffer counts as empty whatever size says, so no copy goes through the null pointer.
    m_size = buffer ? size : 0;
    m_growStep = 0;
    m_growFactor = 0.0f;
    m_position = 0;
    m_eAccessMode = mode;
    m_eStatus = eOk;
    return true;
}

// Since deInit runs first, a failed allocation leaves the storage closed, with the old buffer
// gone. A size of 0 allocates nothing but still ends as eOk, so that the first write can get
// through to growFor.
bool MemoryStorage::initOwned(eAccessMode mode, uint64_t size, uint64_t growStep, float growFactor)
{
    deInit();
    uint8_t* buffer = nullptr;
    if (size != 0) {
        buffer = new (std::nothrow) uint8_t[size];
        if (!buffer)
            return false;
    }
    m_ownsBuffer = true;
    m_areaLocked = false;
    m_pBuffer = buffer;
    m_size = size;
    m_growStep = growStep;
    m_growFactor = growFactor;
    m_position = 0;
    m_eAccessMode = mode;
    m_eStatus = eOk;
    return true;
}

bool MemoryStorage::init(eAccessMode mode, uint64_t initialSize, uint64_t growStep)
{
    return initOwned(mode, initialSize != 0 ? initialSize : growStep, growStep, 0.0f);
}

bool MemoryStorage::init(eAccessMode mode, uint64_t initialSize, float growFactor)
{
    return initOwned(mode, initialSize, 0, growFactor);
}

void MemoryStorage::deInit()
{
    // An external buffer stays with the caller.
    if (m_ownsBuffer)
        delete[] m_pBuffer;
    m_ownsBuffer = false;
    m_areaLocked = false;
    m_pBuffer = nullptr;
    m_size = 0;
    m_growStep = 0;
    m_growFactor = 0.0f;
    m_position = 0;
    m_eAccessMode = eNoAccess;
    m_eStatus = eClosed;
}

void MemoryStorage::setPositionStatus()
{
    // The isOk test keeps the eError of a short read or write from being replaced by eEnd.
    if (static_cast<uint64_t>(m_position) >= m_size && isOk())
        m_eStatus = eEnd;
}

uint64_t MemoryStorage::read(void* buffer, uint64_t count)
{
    if (!isOk())
        return 0;
    const uint64_t left = m_size - static_cast<uint64_t>(m_position);
    // A short read still delivers what is there: with size 10 and position 8, a read of 5 copies 2
    // bytes, returns 2 and sets eError.
    if (count > left) {
        m_eStatus = eError;
        count = left;
    }
    if (count != 0)
        std::memcpy(buffer, m_pBuffer + m_position, count);
    m_position += static_cast<int64_t>(count);
    setPositionStatus();
    return count;
}

uint64_t MemoryStorage::write(const void* buffer, uint64_t count)
{
    if (!isOk())
        return 0;
    // Compared by subtraction because position + count could overflow. When growth is refused,
    // growFor returns the bytes that still fit, so the write is cut short rather than dropped.
    if (count > m_size - static_cast<uint64_t>(m_position))
        count = growFor(count);
    if (count != 0)
        std::memcpy(m_pBuffer + m_position, buffer, count);
    m_position += static_cast<int64_t>(count);
    setPositionStatus();
    return count;
}

// Returns count once there is room; a refusal sets eError, keeps the old buffer and returns the
// room left. write, lockArea and reserve call it only when the present size is too small.
uint64_t MemoryStorage::growFor(uint64_t count)
{
    const uint64_t position = static_cast<uint64_t>(m_position);
    const uint64_t fits = m_size - position;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    if (!m_ownsBuffer || m_areaLocked || count > kMax - position) {
        m_eStatus = eError;
        return fits;
    }
    const uint64_t need = position + count;
    if (need <= m_size)
        return count;

    uint64_t newSize;
    if (m_growStep != 0) {
        // Rounds up without adding to need, which could overflow: need 300 with step 128 gives 2 +
        // 1 rounds, so 384 bytes.
        const uint64_t rounds = need / m_growStep + (need % m_growStep != 0 ? 1 : 0);
        if (rounds > kMax / m_growStep) {
            m_eStatus = eError;
            return fits;
        }
        newSize = rounds * m_growStep;
    } else if (m_growFactor > 0.0f) {
        // An empty buffer has nothing to multiply: start from what is needed.
        uint64_t c = m_size != 0 ? m_size : need;
        // Size 100 with factor 0.5 and need 200 goes to 150, then 225. A step that truncates to 0
        // would loop forever without the round limit.
        for (int round = 0; c < need; ++round) {
            if (round == kMaxFactorRounds) {
                c = need;
                break;
            }
            const float grown = static_cast<float>(c) * m_growFactor;
            // Converting a float of 2^64 or more to uint64_t is undefined, so such a step is
            // capped first; the sum below is capped in the same way.
            uint64_t step;
            if (!(grown > 0.0f))
                step = 0;
            else if (grown >= 18446744073709551616.0f)
                step = kMax;
            else
                step = static_cast<uint64_t>(grown);
            c = step > kMax - c ? kMax : c + step;
        }
        newSize = c;
    } else {
        m_eStatus = eError;
        return fits;
    }

    uint8_t* grown = new (std::nothrow) uint8_t[newSize];
    if (!grown) {
        // Out of memory is reported like any refused write.
        m_eStatus = eError;
        return fits;
    }
    // Only the bytes before the position move to the new buffer; write fills in from there past
    // the old end. After lockArea or reserve has grown the buffer, the bytes from the position on
    // are uninitialised. Pointers taken earlier from getBuffer are no longer valid.
    if (position != 0)
        std::memcpy(grown, m_pBuffer, position);
    delete[] m_pBuffer;
    m_pBuffer = grown;
    m_size = newSize;
    m_eStatus = eOk;
    return count;
}

// Turns a total size into a count from the position: reserve(500) at position 200 asks growFor for
// 300. The position does not move.
bool MemoryStorage::reserve(uint64_t size)
{
    if (m_size < size && static_cast<uint64_t>(m_position) <= size)
        growFor(size - static_cast<uint64_t>(m_position));
    return m_size >= size;
}

uint8_t* MemoryStorage::lockArea(uint64_t count)
{
    if (!isOk())
        return nullptr;
    if (count > m_size - static_cast<uint64_t>(m_position)) {
        if (growFor(count) != count || !isOk())
            return nullptr;
    }
    // growFor refuses while this is set, which keeps the returned pointer valid; deInit and a new
    // init still release the buffer. The position stays put, so the caller seeks past what it
    // filled in.
    m_areaLocked = true;
    return m_pBuffer + m_position;
}

void MemoryStorage::unlockArea()
{
    m_areaLocked = false;
}

int64_t MemoryStorage::getPos() const
{
    return m_eStatus == eClosed ? -1 : m_position;
}

int64_t MemoryStorage::getRemaining() const
{
    if (m_eStatus == eClosed)
        return -1;
    return static_cast<int64_t>(m_size - static_cast<uint64_t>(m_position));
}

int64_t MemoryStorage::seek(int64_t offset, eSeekMode mode)
{
    if (m_eStatus == eClosed)
        return -1;
    // A relative seek cannot leave eEnd or eError; that takes a seek from the begin or the end.
    if (mode == eFromCurrent && !isOk())
        return m_position;
    // Targets are computed without overflow: anything outside 0..size fails.
    const int64_t size = static_cast<int64_t>(m_size);
    bool valid = true;
    int64_t target = m_position;
    switch (mode) {
    case eFromBegin:
        target = offset;
        break;
    case eFromCurrent:
        // With size 10 and position 8, offsets from -8 to 2 are accepted. Checking the distances
        // first means that no sum can overflow.
        valid = offset <= size - m_position && offset >= -m_position;
        target = valid ? m_position + offset : m_position;
        break;
    case eFromEnd:
        valid = offset <= 0 && offset >= -size;
        target = valid ? size + offset : m_position;
        break;
    default:
        break;
    }
    if (!valid || target < 0 || target > size) {
        m_eStatus = eError;
        return m_position;
    }
    m_position = target;
    m_eStatus = target == size ? eEnd : eOk;
    return m_position;
}

} // namespace QZ::GP
