// The scoped holder of the locks that one rack blocking mode takes: the undo
// buffer's lock, the rack's read or write lock, both, or nothing. It lives on
// the stack of one operation on one thread; its destructor releases the undo
// lock first, then the rack lock.
#pragma once

#include "src/database/ReadWriteLock_AUDIO.h"

namespace QZ::PM {
class UndoBuffer;
}

namespace QZ::VANE::AUDIO {

class RackBlocker : public ReadWriteLock::Lock {
public:
    RackBlocker() = default;
    ~RackBlocker();
    RackBlocker(const RackBlocker&) = delete;
    RackBlocker& operator=(const RackBlocker&) = delete;

    // Records the buffer and enters its lock; null does nothing, and so does
    // a second buffer (the blocker releases exactly what it recorded).
    void setLockUndoBuffer(QZ::PM::UndoBuffer* buffer);
    QZ::PM::UndoBuffer* getLockedUndoBuffer() const { return m_pUndoBuffer; }

private:
    QZ::PM::UndoBuffer* m_pUndoBuffer = nullptr;
};

} // namespace QZ::VANE::AUDIO
