// The "Spring Reverb" (table ID 27000, category "Reverb & Delay"): four
// modelled springs mixed with the dry signal.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class SpringReverb : public Component {
public:
    static constexpr unsigned long c_uTableID = 27000;

    unsigned long getComponentsTableID() const override { return c_uTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 168; }
    uint32_t getMidUIID() const override { return 167; }
    uint32_t getBigUIID() const override { return 180; }
};

} // namespace QZ::VANE::COMP
