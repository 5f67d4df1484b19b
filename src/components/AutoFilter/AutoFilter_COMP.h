// The rack component "AutoFilter" (table ID 47000): a filter whose frequency
// follows the playing level.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class AutoFilter : public Component {
public:
    static constexpr unsigned long kTableID = 47000;
    static const char* getName() { return "AutoFilter"; }

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 324; }
    uint32_t getMidUIID() const override { return 323; }
    uint32_t getBigUIID() const override { return 318; }
};

} // namespace QZ::VANE::COMP
