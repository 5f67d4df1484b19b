// The "DidavuRiredud" (table ID 36000, category "Reverb & Delay"): the
// psychedelic delay with pitch-shifted, detuned or reversed repeats, tap
// tempo and tempo sync.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class DidavuRiredud : public Component {
public:
    static constexpr unsigned long c_uTableID = 36000;

    unsigned long getComponentsTableID() const override { return c_uTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 305; }
    uint32_t getMidUIID() const override { return 304; }
    uint32_t getBigUIID() const override { return 299; }
};

} // namespace QZ::VANE::COMP
