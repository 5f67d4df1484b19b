// The input level follower's mid panel (form 373, also its big view):
// volume, offset, attack and decay.
#pragma once

#include "src/components/Modulators/ModifierPanelUI_COMP.h"
#include "src/components/Modulators/ModifierSmallUI_COMP.h"

namespace QZ::VANE::COMP {

// The small panel (form 374) is the modifiers' shared one.
using AmpFollowerSmallUI = ModifierSmallUI;

class AmpFollowerMidUI : public ModifierPanelUI {
public:
    static constexpr uint32_t kTargetID = 3;

    AmpFollowerMidUI() : ModifierPanelUI(kTargetID) {}

    void registerParameterControls() override;
};

} // namespace QZ::VANE::COMP
