/*
 * Ties a B part to its master A, which is looked up from the rack position on each call and not
 * stored, so the answer follows moves in the rack.
 */
#include "src/components/SplitBase/SplitBaseB_COMP.h"

#include "src/components/SplitBase/SplitBaseA_COMP.h"

namespace QZ::VANE::COMP {

void SplitBaseB::load(QZ::GP::Stream& stream)
{
    Component::load(stream);
    if (isSuspended())
        resume();
}

bool SplitBaseB::canBeDroppedBefore(const Component* other) const
{
    const SplitBaseA* master = getMaster();
    // B follows its master's drop rules; without a master it can be dropped nowhere.
    return master != nullptr && master->canBeDroppedBefore(other);
}

void SplitBaseB::onInserted()
{
    // Registers with the master before the base handler runs, so the master already knows its B by
    // then.
    if (SplitBaseA* master = getMaster())
        master->setSplitBaseB(this);
    Component::onInserted();
}

const Component* SplitBaseB::getMasterForImplictComponent() const { return getMaster(); }

int SplitBaseB::getSignalFlowMode() const { return SplitBaseA::kModeB; }

SplitBaseA* SplitBaseB::getMaster() const
{
    return dynamic_cast<SplitBaseA*>(SplitBaseA::findUpperMaster(this));
}

} // namespace QZ::VANE::COMP
