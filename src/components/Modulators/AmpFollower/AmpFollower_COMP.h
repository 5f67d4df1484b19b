// The modifier "Input Level" (table id 58000): follows the level of the
// signal at the amp analyser as a modulation source; its own audio passes
// through unchanged.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class AmpFollower : public Component {
public:
    static constexpr unsigned long kTableID = 58000;

    static const char* getName() { return "Input Level"; }

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 374; }
    uint32_t getMidUIID() const override { return 373; }
    uint32_t getBigUIID() const override { return 373; }
};

} // namespace QZ::VANE::COMP
