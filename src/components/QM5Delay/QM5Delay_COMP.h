// The "Delay" (table ID 23000, category "Reverb & Delay"): the four-tap
// stereo delay with modulated, filtered, cross-panned repeats, tap tempo and
// tempo sync.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class QM5Delay : public Component {
public:
    static constexpr unsigned long c_uTableID = 23000;

    unsigned long getComponentsTableID() const override { return c_uTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 149; }
    uint32_t getMidUIID() const override { return 148; }
    uint32_t getBigUIID() const override { return 177; }
};

} // namespace QZ::VANE::COMP
