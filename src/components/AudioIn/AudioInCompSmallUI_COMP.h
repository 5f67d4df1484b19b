// Audio In's small panel: the shared panel controls and a switch to the mid
// view.
#pragma once

#include "src/components/Framework/ComponentUI_COMP.h"

namespace QZ::VANE::COMP {

class AudioInCompSmallUI : public ComponentUI {
public:
    int getSwitchToMidViewID() const override { return 3; }
};

} // namespace QZ::VANE::COMP
