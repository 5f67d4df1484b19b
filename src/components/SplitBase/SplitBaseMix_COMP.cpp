/*
 * Keeps the joining end of a parallel path behind its B, reaching B through the master, which is
 * looked up afresh by position on each call.
 */
#include "src/components/SplitBase/SplitBaseMix_COMP.h"

#include "src/components/SplitBase/SplitBaseA_COMP.h"
#include "src/components/SplitBase/SplitBaseB_COMP.h"
#include "src/database/Rack_DB.h"

namespace QZ::VANE::COMP {

void SplitBaseMix::load(QZ::GP::Stream& stream)
{
    Component::load(stream);
    // The base may have restored a suspended state, which this part must not keep.
    if (isSuspended())
        resume();
}

bool SplitBaseMix::canBeDroppedBefore(const Component* other) const
{
    if (!Component::canBeDroppedBefore(other))
        return false;
    const SplitBaseA* master = getMaster();
    if (master == nullptr)
        return false;
    const DB::Rack* rack = getRack();
    const SplitBaseB* b = master->getSplitBaseB();
    if (b == nullptr || !rack->isComponentInRack(b))
        return false;
    // Strictly behind B: with B at position 4, dropping before the component at 5 passes, before B
    // itself fails.
    return rack->getPositionInRack(other, false) > rack->getPositionInRack(b, false);
}

void SplitBaseMix::onInserted()
{
    Component::onInserted();
    if (SplitBaseA* master = getMaster())
        master->setSplitBaseMix(this);
}

const Component* SplitBaseMix::getMasterForImplictComponent() const { return getMaster(); }

int SplitBaseMix::getSignalFlowMode() const { return SplitBaseA::kModeMix; }

SplitBaseA* SplitBaseMix::getMaster() const
{
    return dynamic_cast<SplitBaseA*>(SplitBaseA::findUpperMaster(this));
}

} // namespace QZ::VANE::COMP
