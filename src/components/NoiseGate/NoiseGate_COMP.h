// The noise gate component: a gate with hold, attack, release, threshold
// learning and a gate lamp.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class NoiseGate : public Component {
public:
    static constexpr unsigned long kTableID = 19000;

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    uint32_t getSmallUIID() const override { return 107; }
    uint32_t getMidUIID() const override { return 106; }
    // No big panel of its own: the big view shows the mid panel.
    uint32_t getBigUIID() const override { return getMidUIID(); }
};

} // namespace QZ::VANE::COMP
