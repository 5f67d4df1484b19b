// The adaptor of a switch that starts a kernel activity (such as learning):
// switching it on starts it, switching it off does nothing, and reading it
// tells whether the activity runs, so the switch pops out when it ends.
#pragma once

#include "src/components/Framework/ValueAdaptor_COMP.h"

namespace QZ::VANE::COMP {

template <class D, auto Start, auto Running>
class KernelSwitchAdaptor : public ValueAdaptor<bool> {
public:
    void onValueChanged(ComponentAudioData* data, const bool& on) override
    {
        if (on)
            (static_cast<D*>(data)->getKernel().*Start)();
    }
    bool getRealValue(ComponentAudioData* data) override { return (static_cast<const D*>(data)->getKernel().*Running)(); }
};

} // namespace QZ::VANE::COMP
