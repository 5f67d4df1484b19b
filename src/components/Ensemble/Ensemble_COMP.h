// The rack component "Ensemble" (table id 29000): chorus and vibrato.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class Ensemble : public Component {
public:
    // The panel constructors repeat this number as a literal, so a change here must be made there
    // too.
    static constexpr unsigned long c_uTableID = 29000;

    unsigned long getComponentsTableID() const override { return c_uTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    // Form IDs follow no pattern by size, so none can be worked out from another.
    uint32_t getSmallUIID() const override { return 150; }
    uint32_t getMidUIID() const override { return 36; }
    uint32_t getBigUIID() const override { return 145; }
};

} // namespace QZ::VANE::COMP
