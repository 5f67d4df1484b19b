// The "Param EQ" rack component: two parametric bands and the output volume
// (table ID 26000), with its panel forms 160, 159 and 163.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class EQ_Param : public Component {
public:
    static constexpr unsigned long kTableID = 26000;

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 160; }
    uint32_t getMidUIID() const override { return 159; }
    uint32_t getBigUIID() const override { return 163; }
};

} // namespace QZ::VANE::COMP
