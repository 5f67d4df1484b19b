// The small panel every modifier shares: only the framework's header (the
// one switch 3 to the mid and big view, delete 9, on/off 37).
#pragma once

#include "src/components/Framework/ComponentUI_COMP.h"

namespace QZ::VANE::COMP {

class ModifierSmallUI : public ComponentUI {
public:
    int getSwitchToMidViewID() const override { return 3; }
    int getSwitchToBigViewID() const override { return 3; }
    int getDeleteComponentSwitchID() const override { return 9; }
    int getOnOffSwitchID() const override { return 37; }
};

} // namespace QZ::VANE::COMP
