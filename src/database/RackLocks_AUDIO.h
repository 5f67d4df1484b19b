// The locks of one audio rack and which of them each blocking mode takes.
// The compiled audio rack owns one and forwards its block() here, so that
// everything that blocks the rack (and its tests) needs no rack.
#pragma once

#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/RackBlockingModes_AUDIO.h"
#include "src/database/ReadWriteLock_AUDIO.h"

namespace QZ::PM {
class UndoBuffer;
}

namespace QZ::VANE::AUDIO {

class RackLocks {
public:
    RackLocks() = default;
    RackLocks(const RackLocks&) = delete;
    RackLocks& operator=(const RackLocks&) = delete;

    // The Database's undo buffer, whose lock the editing modes take.
    void setUndoBuffer(QZ::PM::UndoBuffer* buffer) { m_pUndoBuffer = buffer; }
    QZ::PM::UndoBuffer* getUndoBuffer() const { return m_pUndoBuffer; }
    ReadWriteLock& getReadWriteLock() { return m_aLock; }

    // Takes the locks of the mode into the blocker: modes 1, 3, 6 and 7 the
    // undo lock first; then modes 0, 5 and 6 the read lock, modes 1 and 7 the
    // write lock. Modes 2 and 4, and values above 7, take nothing.
    void block(RackBlocker& blocker, eRackBlockingModes mode);

private:
    ReadWriteLock m_aLock;
    QZ::PM::UndoBuffer* m_pUndoBuffer = nullptr;
};

} // namespace QZ::VANE::AUDIO
