// The rack component "Rotator" (table id 31000): a rotary speaker.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

// Ties the table ID to the audio unit, the panels and their form IDs. The panel makers are defined
// beside the panel classes, createAudio in its own source.
class Rotator : public Component {
public:
    // The panel constructors write this number out again.
    static constexpr unsigned long kTableID = 31000;

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 179; }
    uint32_t getMidUIID() const override { return 185; }
    uint32_t getBigUIID() const override { return 186; }
};

} // namespace QZ::VANE::COMP
