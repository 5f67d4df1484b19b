// The rack component "Wahwah Pedal" (table ID 21000): a wah whose pedal
// sweeps frequency, resonance and level along curves the user shapes.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class Wah : public Component {
public:
    static constexpr unsigned long kTableID = 21000;

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 144; }
    uint32_t getMidUIID() const override { return 143; }
    uint32_t getBigUIID() const override { return 140; }
};

} // namespace QZ::VANE::COMP
