// The volume pedal: the level of the stereo signal from a pedal position,
// with a shaped travel and 20 ms smoothing.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class VolumePedal : public Component {
public:
    static constexpr unsigned long kTableID = 14000;

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 68; }
    uint32_t getMidUIID() const override { return 67; }
    uint32_t getBigUIID() const override { return 66; }
};

} // namespace QZ::VANE::COMP
