// The host's input channels of one buffer call, for the component that
// stands first in the rack and so has no predecessor to read: channel 0,
// and channel 1 (channel 0 again when the host gives one), both from the
// call's offset; silence without input channels.
#pragma once

#include "src/components/Framework/AudioSystemData_COMP.h"

namespace QZ::VANE::COMP {

struct HostInput {
    const float* left = nullptr;  // null: no host input
    const float* right = nullptr;

    explicit HostInput(const AudioSystemData* system)
    {
        const int channels = system != nullptr && system->m_ppInputs != nullptr ? system->m_iNumInputChannels : 0;
        if (channels > 0 && system->m_ppInputs[0] != nullptr)
            left = system->m_ppInputs[0] + system->m_iOffset;
        right = channels > 1 && system->m_ppInputs[1] != nullptr ? system->m_ppInputs[1] + system->m_iOffset : left;
    }
};

} // namespace QZ::VANE::COMP
