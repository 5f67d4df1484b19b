/*
 * Looks up two neighbouring output buffers of a source component, or yields two nulls.
 */
#include "src/components/SplitBase/SplitConnections_COMP.h"

#include "src/components/Framework/ComponentAudioData_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

namespace QZ::VANE::COMP {

void SplitConnections::sourcePair(const Component* source, int output, float*& left, float*& right)
{
    left = right = nullptr;
    if (source == nullptr)
        return;
    QZ::VANE::AUDIO::RackBlocker blocker;
    ComponentAudioData* data = source->getAudioData(blocker);
    // Channels count from 0, so output 2 needs four channels; with three, both pointers stay null
    // rather than just one.
    if (data == nullptr || data->virtualGetMaxNumOutputChannels() < output + 2)
        return;
    left = data->virtualGetOutputPtr(output);
    right = data->virtualGetOutputPtr(output + 1);
}

} // namespace QZ::VANE::COMP
