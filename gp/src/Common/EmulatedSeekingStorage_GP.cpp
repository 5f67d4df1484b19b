/*
 * Emulates seeking on a forward-only reader. A seek is turned into an absolute target, which is
 * reached by discarding bytes from the current position or, after rewind(), from the start.
 * Failures show in m_eStatus, while the return value is the position reached.
 */
#include "gp/src/Common/EmulatedSeekingStorage_GP.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace QZ::GP {

namespace {
// Skipping decompresses into a scratch buffer of at most this size.
constexpr uint64_t kSkipPiece = 102400;
} // namespace

EmulatedSeekingStorage::~EmulatedSeekingStorage() = default;

bool EmulatedSeekingStorage::skip(uint64_t count)
{
    if (count == 0)
        return true;
    const uint64_t pieceSize = std::min(count, kSkipPiece);
    std::unique_ptr<uint8_t[]> scratch(new uint8_t[pieceSize]);
    while (count > 0) {
        const uint64_t piece = std::min(count, pieceSize);
        if (read(scratch.get(), piece) != piece) {
            m_eStatus = eError;
            return false;
        }
        count -= piece;
    }
    return true;
}

int64_t EmulatedSeekingStorage::seek(int64_t offset, eSeekMode mode)
{
    if (m_eStatus == eClosed)
        return -1;
    // After an error a relative seek changes nothing; an absolute one goes on to rewind().
    if (mode == eFromCurrent && !isOk())
        return getPos();
    if (mode == eFromEnd) {
        m_eStatus = eError;
        return getPos();
    }
    const int64_t position = getPos();
    int64_t target = position;
    if (mode == eFromBegin) {
        target = offset;
    } else if (mode == eFromCurrent) {
        // Checked before adding, because signed overflow is undefined.
        if (offset > std::numeric_limits<int64_t>::max() - position) {
            m_eStatus = eError;
            return getPos();
        }
        target = position + offset;
    }
    if (target < 0) {
        m_eStatus = eError;
        return getPos();
    }
    // From position 500, target 200 rewinds and skips 200 bytes, while target 800 skips 300.
    if (target < position || !isOk()) {
        if (!rewind()) {
            m_eStatus = eError;
            return getPos();
        }
        skip(static_cast<uint64_t>(target));
    } else {
        skip(static_cast<uint64_t>(target - position));
    }
    return getPos();
}

} // namespace QZ::GP
