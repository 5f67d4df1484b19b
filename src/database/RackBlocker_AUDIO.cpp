/*
 * Pairs one entry into the undo buffer's lock with one exit; the recorded pointer tells the
 * destructor whether there is a lock to leave.
 */
#include "src/database/RackBlocker_AUDIO.h"

#include "src/pm/Undo/UndoBuffer_PM.h"

namespace QZ::VANE::AUDIO {

RackBlocker::~RackBlocker()
{
    if (m_pUndoBuffer)
        m_pUndoBuffer->unlockCriticalSection();
    unblock();
}

void RackBlocker::setLockUndoBuffer(QZ::PM::UndoBuffer* buffer)
{
    if (!buffer || m_pUndoBuffer)
        return;
    m_pUndoBuffer = buffer;
    buffer->lockCriticalSection();
}

} // namespace QZ::VANE::AUDIO
