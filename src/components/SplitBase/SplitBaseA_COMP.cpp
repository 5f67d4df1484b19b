/*
 * Manages a split from its A part: creating B and Mix, limiting where the split may be dropped,
 * and finding which A owns a position. Ownership is not stored in the rack but worked out from the
 * order of the signal-flow modes, so nested splits resolve by counting.
 */
#include "src/components/SplitBase/SplitBaseA_COMP.h"

#include "src/components/SplitBase/SplitBaseB_COMP.h"
#include "src/components/SplitBase/SplitBaseMix_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "uia/src/Events/Application_UIA.h"

namespace QZ::VANE::COMP {

void SplitBaseA::load(QZ::GP::Stream& stream)
{
    // A loaded split is linked by position: its B and Mix come from the
    // stored rack and register themselves when they are inserted.
    m_bLoaded = true;
    Component::load(stream);
    // A split part cannot be suspended, so a suspended state that came with the stored data is
    // undone.
    if (isSuspended())
        resume();
}

Component* SplitBaseA::getImplicitSubComponent(int index) const
{
    if (index != 0 && index != 1)
        return nullptr;
    Component* part = index == 0 ? static_cast<Component*>(m_pB) : m_pMix;
    // The m_bLoaded test keeps a loaded A from creating a second B or Mix beside those the stored
    // rack brings.
    if (part != nullptr || m_bLoaded || getDatabasePtr() == nullptr)
        return part;
    DB::ComponentsDatabase* registry = getDatabasePtr()->getComponentsDatabase();
    if (registry == nullptr)
        return nullptr;
    part = registry->createComponent(static_cast<int>(getSubComponentTableID(index)));
    // Cached in a mutable member, so that this const method can create the part once and return
    // the same one later.
    if (index == 0)
        m_pB = dynamic_cast<SplitBaseB*>(part);
    else
        m_pMix = dynamic_cast<SplitBaseMix*>(part);
    return part;
}

bool SplitBaseA::canBeDroppedBefore(const Component* other) const
{
    if (!Component::canBeDroppedBefore(other))
        return false;
    const DB::Rack* rack = getRack();
    // An A that is not in the rack yet has no span to protect, so the base's answer stands.
    if (rack == nullptr || !rack->isComponentInRack(this))
        return true;
    if ((QZ::UIA::Application::getSyncModifierKeys() & kCommandKey) != 0)
        return false;
    const int target = rack->getPositionInRack(other, false);
    if (target < rack->getPositionInRack(this, false))
        return true;
    // Without its Mix in the rack the split ends at A itself.
    const Component* mix = m_pMix;
    const int end = mix != nullptr && rack->isComponentInRack(mix) ? rack->getPositionInRack(mix, false)
                                                                   : rack->getPositionInRack(this, false);
    // Refuses targets inside the split itself: with A at 3 and its Mix at 7, targets 3 to 7 are
    // refused, 0 to 2 and 8 upwards accepted.
    return target > end;
}

Component* SplitBaseA::findUpperMaster(const Component* c)
{
    if (c == nullptr || c->getRack() == nullptr || !c->getRack()->isComponentInRack(c))
        return nullptr;
    // Counts the closed splits still to be skipped. For A1 A2 B2 Mix2 B1, walking back from B1,
    // Mix2 raises it to 1, B2 is ignored, A2 lowers it to 0, and A1 is returned.
    int open = 0;
    for (Component* p = c->getPrevItem(); p != nullptr; p = p->getPrevItem()) {
        const int mode = p->getSignalFlowMode();
        if (mode == kModeMix) {
            ++open;
        } else if (mode == kModeA) {
            if (open == 0)
                return p;
            --open;
        }
    }
    return nullptr;
}

void SplitBaseA::buildListOfIncludedModules(std::list<Component*>& list) const
{
    list.clear();
    for (Component* c = getNext(); c != nullptr; c = c->getNext()) {
        list.push_back(c);
        // Tested after the push, so the Mix is included; with no Mix known the walk runs to the
        // end of the chain.
        if (c == m_pMix)
            return;
    }
}

} // namespace QZ::VANE::COMP
