/*
 * Turns a blocking mode into locks that the caller's blocker holds. The undo switch runs before
 * the rack switch, so modes that need both locks enter them in one order and cannot cross.
 */
#include "src/database/RackLocks_AUDIO.h"

namespace QZ::VANE::AUDIO {

void RackLocks::block(RackBlocker& blocker, eRackBlockingModes mode)
{
    switch (mode) {
    case eRackStructureEdit:
    case eRackParameterEdit:
    case eRackControlEdit:
    case eRackExclusiveEdit:
        blocker.setLockUndoBuffer(m_pUndoBuffer);
        break;
    default:
        break;
    }
    switch (mode) {
    case eRackReadAccess:
    case eRackViewAccess:
    case eRackControlEdit:
        m_aLock.getReadLock(blocker);
        break;
    case eRackStructureEdit:
    case eRackExclusiveEdit:
        m_aLock.getWriteLock(blocker);
        break;
    default:
        break;
    }
}

} // namespace QZ::VANE::AUDIO
