#include "src/components/LoopStation/LoopStation_COMP.h"

#include "src/components/LoopStation/LoopStationAU_COMP.h"
#include "src/components/LoopStation/LoopStationBigUI_COMP.h"
#include "src/components/LoopStation/LoopStationSmallUI_COMP.h"

#include "src/database/ChunkBlock_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/Rack_DB.h"

#include "gp/src/Common/Stream_GP.h"
#include "gp/src/Files/FileName_GP.h"

namespace QZ::VANE::COMP {

LoopStation::LoopStation() { initViewMode(eBig); }

ComponentAudio* LoopStation::createAudio() { return new LoopStationAU(); }
ComponentUI* LoopStation::createSmallUI() { return new LoopStationSmallUI(); }
ComponentUI* LoopStation::createMidUI() { return new LoopStationMidUI(); }
ComponentUI* LoopStation::createBigUI() { return new LoopStationBigUI(); }

void LoopStation::save(QZ::GP::Stream& stream)
{
    Component::save(stream);
    QZ::GP::FileName loops;
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (auto* data = dynamic_cast<LoopStationAudioData*>(getAudioData(blocker)))
            loops = data->saveForState();
    }
    // The place word carries a flag when the loops' file name follows, so
    // states without recorded loops keep the layout they always had.
    const bool named = loops.isFile();
    stream.writeU32(static_cast<uint32_t>(m_headTailState) | (named ? kLoopFileFollows : 0u));
    if (named)
        loops.write(stream);
}

void LoopStation::load(QZ::GP::Stream& stream)
{
    Component::load(stream);
    QZ::GP::IStorage* storage = stream.getStorage();
    const int64_t before = storage != nullptr ? storage->getPos() : 0;
    const uint32_t word = stream.readU32();
    const uint32_t state = word & ~kLoopFileFollows;
    if (storage == nullptr || storage->getPos() - before != 4 || state > eTail)
        throw QZ::VANE::DB::ChunkBlockError();
    QZ::GP::FileName loops;
    if ((word & kLoopFileFollows) != 0 && !loops.read(stream))
        throw QZ::VANE::DB::ChunkBlockError();
    m_headTailState = static_cast<int32_t>(state);
    if (!loops.isFile())
        return;
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (auto* data = dynamic_cast<LoopStationAudioData*>(getAudioData(blocker)))
        data->loadFromState(loops);
}

int LoopStation::numNonFixInRack() const { return hasRack() ? getRack()->getNumNonFixComponents() : 0; }

Component* LoopStation::getPrevUnFixComp() const
{
    Component* c = getPrevItem();
    while (c != nullptr && c->isFix())
        c = c->getPrevItem();
    return c;
}

Component* LoopStation::getNextUnFixComp() const
{
    Component* c = getNextItem();
    while (c != nullptr && c->isFix())
        c = c->getNextItem();
    return c;
}

int32_t LoopStation::guessHeadTailState() const
{
    if (m_headTailState == eUnknown && numNonFixInRack() > 0)
        m_headTailState = getPrevUnFixComp() != nullptr ? eTail : eHead;
    return m_headTailState;
}

void LoopStation::updateHeadTailState()
{
    if (getPrevUnFixComp() != nullptr)
        m_headTailState = eTail;
    else if (getNextUnFixComp() != nullptr)
        m_headTailState = eHead;
}

bool LoopStation::acceptsNeighbour(const Component* offered, const Component* nearestUnfixed,
                                   const Component* immediate, int32_t acceptingState) const
{
    const int32_t state = guessHeadTailState();
    if (state == acceptingState)
        return true;
    if (offered != nullptr && offered->getComponentsTableID() == kTableID)
        return true;
    if (nearestUnfixed == immediate)
        return true;
    return state == eUnknown && numNonFixInRack() == 0;
}

bool LoopStation::acceptsAsPrevComponent(const Component* component) const
{
    return acceptsNeighbour(component, getPrevUnFixComp(), getPrevItem(), eTail);
}

bool LoopStation::acceptsAsNextComponent(const Component* component) const
{
    return acceptsNeighbour(component, getNextUnFixComp(), getNextItem(), eHead);
}

bool LoopStation::canBeDroppedBefore(const Component* other) const
{
    if (other == nullptr || other == this)
        return false;
    if (other->isFix())
        return true;
    const Component* previous = other->getPrevItem();
    return previous != nullptr && previous->isFix();
}

} // namespace QZ::VANE::COMP
