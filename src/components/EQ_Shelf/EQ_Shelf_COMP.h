// The "Shelf EQ" rack component: a low shelf, a high shelf and the output
// volume (table ID 25000), with its panel forms 155, 156 and 256.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class EQ_Shelf : public Component {
public:
    static constexpr unsigned long kTableID = 25000;

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 155; }
    uint32_t getMidUIID() const override { return 156; }
    uint32_t getBigUIID() const override { return 256; }
};

} // namespace QZ::VANE::COMP
