// The "Graphic EQ" rack component: eight bands between a movable lowest and
// highest centre, the gain range and the output volume (table ID 32000), with
// its panel forms 197, 196 and 237.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class EQ_Graphic : public Component {
public:
    static constexpr unsigned long kTableID = 32000;

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 197; }
    uint32_t getMidUIID() const override { return 196; }
    uint32_t getBigUIID() const override { return 237; }
};

} // namespace QZ::VANE::COMP
