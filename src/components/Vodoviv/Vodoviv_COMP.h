// The rack component "Vodoviv" (table id 35000): the octave divider.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

// Supplies the IDs and factories for the component's audio unit and its three panel sizes.
class Vodoviv : public Component {
public:
    // The panel constructors repeat 35000 as a literal, so a change here must be made there too.
    static constexpr unsigned long c_uTableID = 35000;

    unsigned long getComponentsTableID() const override { return c_uTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 292; }
    uint32_t getMidUIID() const override { return 284; }
    uint32_t getBigUIID() const override { return 291; }
};

} // namespace QZ::VANE::COMP
