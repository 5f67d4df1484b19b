/*
 * Reads Dual Mono once per block, so a change takes hold at the next block.
 */
#include "src/components/Split/SplitAAudio_COMP.h"

namespace QZ::VANE::COMP {

int SplitAAudio::doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
{
    auto* d = static_cast<SplitAAudioData*>(data);
    return d->copyChannels(0, d->isDualMono() ? 0 : 1, frames);
}

} // namespace QZ::VANE::COMP
