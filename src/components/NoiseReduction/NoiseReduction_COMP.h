// The noise reduction component: a downward expander with hiss filter,
// threshold learning and a gain meter.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class NoiseReduction : public Component {
public:
    static constexpr unsigned long kTableID = 67000;

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 245; }
    uint32_t getMidUIID() const override { return 244; }
    uint32_t getBigUIID() const override { return 275; }
};

} // namespace QZ::VANE::COMP
