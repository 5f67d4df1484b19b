// The rack component "Pitch Pedal" (table id 37000): a pitch shifter whose
// pedal moves between a lower and an upper pitch.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class Dizuva : public Component {
public:
    static constexpr unsigned long kTableID = 37000;

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 310; }
    uint32_t getMidUIID() const override { return 309; }
    uint32_t getBigUIID() const override { return 141; }
};

} // namespace QZ::VANE::COMP
