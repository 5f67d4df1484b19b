/*
 * Relinks a component's group member by member under a structure block, then lets the rack react
 * once the block's scope has ended.
 */
#include "src/database/MoveComponent_DB.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/Rack_DB.h"

#include <vector>

namespace QZ::VANE::DB {

bool MoveComponent::traverseCommand(bool, eCommand)
{
    {
        AUDIO::RackBlocker blocker;
        m_pRack->getAudioRack().block(blocker, eRackStructureEdit);
        std::vector<COMP::Component*> members{m_pComponent};
        m_pRack->collectMovedGroup(m_pComponent, members);
        COMP::Component* oldSuccessor = nullptr;
        for (COMP::Component* member : members) {
            // Read before unlinking. Moving A, B before X in A B C X ends with C, the anchor that
            // restores the order.
            oldSuccessor = member->getNext();
            member->onAboutToMove();
            m_pRack->unlink(member);
            m_pRack->linkBefore(member, m_pAnchor);
            member->onMoved();
        }
        m_pAnchor = oldSuccessor;
    }
    m_pRack->onStructureChange(true);
    return true;
}

} // namespace QZ::VANE::DB
