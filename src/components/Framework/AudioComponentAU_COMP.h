// Base of every audio unit that processes audio: its buffer function is the
// cross-faded wrapper around the unit's static doBuffer.
#pragma once

#include "src/components/Framework/CompAudioBase_COMP.h"
#include "src/components/Framework/SuspendResumeFadeHelper_COMP.h"

namespace QZ::VANE::COMP {

template <class AU, class D>
class AudioComponentAU : public CompAudioBase<AU, D> {
public:
    BufferFunction getBufferFunction() const override { return &SuspendResumeFadeHelper<D, AU>::doFaded; }
    UnfadedFunction getUnfadedFunction(const ComponentAudioData* data) const override
    {
        return SuspendResumeFadeHelper<D, AU>::unfadedFunction(static_cast<const D*>(data));
    }
};

} // namespace QZ::VANE::COMP
