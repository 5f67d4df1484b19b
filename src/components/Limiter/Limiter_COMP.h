// The limiter component: the peak limiter anywhere in the rack, with limit,
// release, hold, output volume and a limiting lamp.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class Limiter : public Component {
public:
    static constexpr unsigned long kTableID = 18000;

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 102; }
    uint32_t getMidUIID() const override { return 193; }
    // The big view is a second mid panel.
    uint32_t getBigUIID() const override { return getMidUIID(); }
};

} // namespace QZ::VANE::COMP
