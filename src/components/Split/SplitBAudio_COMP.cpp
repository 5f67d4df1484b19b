/*
 * Wires and runs the start of path B: setupConnections reaches back past path A to the component
 * before the master, and doBuffer copies that signal on.
 */
#include "src/components/Split/SplitBAudio_COMP.h"

#include "src/components/SplitBase/SplitBaseA_COMP.h"
#include "src/components/SplitBase/SplitBaseB_COMP.h"
#include "src/components/SplitBase/SplitConnections_COMP.h"

namespace QZ::VANE::COMP {

int SplitBAudio::doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
{
    auto* d = static_cast<SplitBAudioData*>(data);
    // In dual mono input 1 feeds both outputs, the counterpart of Split A, which uses input 0.
    return d->copyChannels(d->isDualMono() ? 1 : 0, 1, frames);
}

void SplitBAudio::setupConnections()
{
    const auto* b = static_cast<const SplitBaseB*>(getComponent());
    // Taken before the audio data is fetched and held until the connections are changed.
    QZ::VANE::AUDIO::RackBlocker blocker;
    auto* d = static_cast<SplitBAudioData*>(getInternalAudioData(blocker));
    if (b == nullptr || d == nullptr)
        return;
    const SplitBaseA* master = b->getMaster();
    if (master != nullptr)
        SplitConnections::connectPair(*d, 0, master->getPrevComponent(true), 0);
    else
        SplitConnections::clearPair(*d, 0);
}

} // namespace QZ::VANE::COMP
