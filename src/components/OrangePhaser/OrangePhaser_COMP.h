// The rack component "Vizoda Rive" (table id 75000): a phaser of 2 to 8
// first-order stages.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class OrangePhaser : public Component {
public:
    static constexpr unsigned long c_uTableID = 75000;

    unsigned long getComponentsTableID() const override { return c_uTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 459; }
    uint32_t getMidUIID() const override { return 458; }
    uint32_t getBigUIID() const override { return 453; }
};

} // namespace QZ::VANE::COMP
