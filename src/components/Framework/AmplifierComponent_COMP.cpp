/*
 * Brings an amplifier's cabinet head to the preset its identity names, and searches the rack
 * downwards for an existing head.
 */
#include "src/components/Framework/AmplifierComponent_COMP.h"

#include "src/components/Framework/DatabaseLink_COMP.h"

namespace QZ::VANE::COMP {

void AmplifierComponent::initAutoFollowingComponent(int, Component* head)
{
    DatabaseLink* link = DatabaseLink::of(getDatabasePtr());
    ComponentsDatabaseLink* components = link != nullptr ? link->getComponentsDatabase() : nullptr;
    if (components == nullptr || head == nullptr)
        return;
    // A negative number means that no such preset exists, while 0 is a valid one.
    const int preset = components->getLocalPresetNumber(head->getComponentsTableID(), m_pIdentity->pCabinetHeadPreset);
    if (preset >= 0)
        components->loadLocalPreset(head, preset);
}

bool AmplifierComponent::isCabinetBelow() const
{
    // The walk starts at the amplifier itself and ends at the first head or the rack's end.
    for (const Component* c = this; c != nullptr; c = c->getNext()) {
        if (c->getComponentsTableID() == c_uCabinetHeadID)
            return true;
    }
    return false;
}

} // namespace QZ::VANE::COMP
