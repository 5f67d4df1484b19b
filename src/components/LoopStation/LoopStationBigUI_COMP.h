// The Loop Machine's big panel (form 3): the mid panel's controls with the
// loop options (reverse, multiply, sync, auto start, record pan, loop A/B).
#pragma once

#include "src/components/LoopStation/LoopStationMidUI_COMP.h"

namespace QZ::VANE::COMP {

class LoopStationBigUI : public LoopStationMidUI {
public:
    void registerParameterControls() override;
    int getSwitchToSmallViewID() const override { return -1; }
    int getSwitchToMidViewID() const override { return 1; }
    int getSwitchToBigViewID() const override { return -1; }

protected:
    unsigned getLayerCountID() const override { return 3; }
};

} // namespace QZ::VANE::COMP
