// The Loop Machine's small panel (form 22): the header alone; one view
// switch serves as the switch to the mid and to the big view.
#pragma once

#include "src/components/Framework/ComponentUI_COMP.h"

namespace QZ::VANE::COMP {

class LoopStationSmallUI : public ComponentUI {
public:
    int getSwitchToMidViewID() const override { return 3; }
    int getSwitchToBigViewID() const override { return 3; }
    int getDeleteComponentSwitchID() const override { return 9; }
    int getOnOffSwitchID() const override { return 36; }
};

} // namespace QZ::VANE::COMP
