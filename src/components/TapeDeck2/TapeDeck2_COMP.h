// The tail tape deck: the fixed component directly before Audio Out. It
// refuses every successor, so components appended later go before it; it
// records the finished sound and adds the head deck's playback sent around
// the rack.
#pragma once

#include "src/components/TapeDeck/TapeDeckComponent_COMP.h"

namespace QZ::VANE::COMP {

class TapeDeck2 : public TapeDeckComponent {
public:
    static constexpr unsigned long kTableID = 70000;

    bool acceptsAsPrevComponent(const Component*) const override { return true; }
    bool acceptsAsNextComponent(const Component*) const override { return false; }
    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    uint32_t getSmallUIID() const override { return 418; }
    uint32_t getMidUIID() const override { return 445; }
};

} // namespace QZ::VANE::COMP
