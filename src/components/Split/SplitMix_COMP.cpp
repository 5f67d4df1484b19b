/*
 * Builds the Mix and keeps the two path parts linked to its audio unit while it is in the rack.
 * Insertion stores the unit in both, removal stores null, and both go through linkMixAudio.
 */
#include "src/components/Split/SplitMix_COMP.h"

#include "src/components/Split/SplitUI_COMP.h"
#include "src/components/Split/SplitA_COMP.h"
#include "src/components/Split/SplitB_COMP.h"
#include "src/components/Split/SplitMixAudio_COMP.h"
#include "src/components/Split/SplitPathAudioData_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

namespace QZ::VANE::COMP {

ComponentAudio* SplitMix::createAudio() { return new SplitMixAudio(); }

void SplitMix::onInserted()
{
    SplitBaseMix::onInserted();
    linkMixAudio(getAudio());
}

void SplitMix::onAboutToRemove()
{
    SplitBaseMix::onAboutToRemove();
    // Clears the pointer in both parts, which do not own the unit and would otherwise go on
    // reading through it.
    linkMixAudio(nullptr);
}

void SplitMix::linkMixAudio(ComponentAudio* unit)
{
    auto* master = dynamic_cast<SplitA*>(getMaster());
    if (master == nullptr)
        return;
    const Component* parts[] = {master, dynamic_cast<SplitB*>(master->getSplitBaseB())};
    for (const Component* part : parts) {
        // Constructed anew for each part, so it is released between the two.
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (part == nullptr)
            continue;
        // The static cast holds because only a SplitA or SplitB passes the casts above, and both
        // use SplitPathAudioData.
        if (auto* data = static_cast<SplitPathAudioData*>(part->getAudioData(blocker)))
            data->setMixAudio(unit);
    }
}

ComponentUI* SplitMix::createSmallUI() { return new SplitMixSmallUI(); }
ComponentUI* SplitMix::createMidUI() { return new SplitMixUI(); }
ComponentUI* SplitMix::createBigUI() { return new SplitMixSmallUI(); }

} // namespace QZ::VANE::COMP
