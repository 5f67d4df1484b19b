// The rack component "Phaser" (table id 20000).
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

// Describes the phaser to the rack: its table id, the factories for its audio unit and panels, and
// an ID for each panel size.
class PhaserBT : public Component {
public:
    // The panel constructors repeat this number as a literal, so change both together.
    static constexpr unsigned long c_uTableID = 20000;

    unsigned long getComponentsTableID() const override { return c_uTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 178; }
    uint32_t getMidUIID() const override { return 7; }
    uint32_t getBigUIID() const override { return 175; }
};

} // namespace QZ::VANE::COMP
