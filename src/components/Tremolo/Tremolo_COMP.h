// The rack component "Tremolo" (table id 13000). It is also the rack
// loader's probe for an ordinary effect: constructed on the stack, it has no
// effect beyond its Component base.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class Tremolo : public Component {
public:
    static constexpr unsigned long c_uTableID = 13000;

    unsigned long getComponentsTableID() const override { return c_uTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 48; }
    uint32_t getMidUIID() const override { return 40; }
    uint32_t getBigUIID() const override { return 39; }
};

} // namespace QZ::VANE::COMP
