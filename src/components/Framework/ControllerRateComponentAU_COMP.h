// Base of the audio units that only run at control rate (modulation
// sources): no buffer function, AU::onControlRate once per control period.
#pragma once

#include "src/components/Framework/CompAudioBase_COMP.h"

namespace QZ::VANE::COMP {

template <class AU, class D>
class ControllerRateComponentAU : public CompAudioBase<AU, D> {
public:
    ControllerRateFunction getControllerRateFunction() const override { return &AU::onControlRate; }
};

} // namespace QZ::VANE::COMP
