#include "src/database/ManipulateRack_DB.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/Rack_DB.h"

namespace QZ::VANE::DB {

void ManipulateRack::doAction(bool insert)
{
    {
        AUDIO::RackBlocker blocker;
        m_pRack->getAudioRack().block(blocker, eRackStructureEdit);
        if (insert) {
            // A stale anchor would link c next to components outside the
            // chain: it then goes where appending puts it.
            if (m_pAnchor != nullptr && !m_pRack->isComponentInRack(m_pAnchor))
                m_pAnchor = m_pRack->findPlaceToAppend(m_pComponent);
            m_pComponent->onAboutToInsert();
            m_pRack->linkBefore(m_pComponent, m_pAnchor);
            m_pComponent->onInserted();
        } else if (m_pRack->isComponentInRack(m_pComponent)) {
            m_pAnchor = m_pComponent->getNext();
            m_pComponent->onAboutToRemove();
            m_pRack->unlink(m_pComponent);
            m_pComponent->onRemoved();
        }
    }
    m_pRack->onStructureChange(true);
}

} // namespace QZ::VANE::DB
