// The audio unit of an equaliser component: a kernel-wrapping unit that also hands
// the curve controls the kernel's response curve and its changed flag, read
// through a rack blocker from the live audio data while the component is
// plugged into the compiled rack, else from the unit's internal copy.
#pragma once

#include "src/components/Framework/DSPWrappingAU_COMP.h"

namespace QZ::VANE::COMP {

template <class AU, class D>
class EQCurveAU : public DSPWrappingAU<AU, D> {
public:
    // Whether the curve changed since it was last fetched; true without
    // audio data, so that a control asks again.
    bool getFilterCurveDirty()
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        D* d = this->audioData(blocker);
        return d == nullptr || d->getKernel().getFilterCurveDirty();
    }

    // One value per pixel column (see the kernel); clears the flag.
    void getFilterCurve(unsigned* out, unsigned width, unsigned height)
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (D* d = this->audioData(blocker))
            d->getKernel().getFilterCurve(out, width, height, true);
    }
};

} // namespace QZ::VANE::COMP
