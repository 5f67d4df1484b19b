// The rack component "Electric Lady" (table id 74000): a stereo flanger.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class ElectricLady : public Component {
public:
    // The panel constructors repeat this number as a literal, so a change here must be made there
    // too.
    static constexpr unsigned long c_uTableID = 74000;

    unsigned long getComponentsTableID() const override { return c_uTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    // Form IDs follow no pattern by size, so none can be worked out from another.
    uint32_t getSmallUIID() const override { return 452; }
    uint32_t getMidUIID() const override { return 451; }
    uint32_t getBigUIID() const override { return 447; }
};

} // namespace QZ::VANE::COMP
