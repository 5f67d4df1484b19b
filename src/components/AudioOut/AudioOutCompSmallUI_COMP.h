// Audio Out's small panel: the shared panel controls and a switch to the mid
// view.
#pragma once

#include "src/components/Framework/ComponentUI_COMP.h"

namespace QZ::VANE::COMP {

class AudioOutCompSmallUI : public ComponentUI {
public:
    int getSwitchToMidViewID() const override { return 1; }
};

} // namespace QZ::VANE::COMP
