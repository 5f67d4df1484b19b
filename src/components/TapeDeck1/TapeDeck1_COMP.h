// The head tape deck: the fixed component right after Audio In. Nothing may
// stand before it; it records the signal entering the rack and plays a file
// into the rack or around it to the tail deck.
#pragma once

#include "src/components/TapeDeck/TapeDeckComponent_COMP.h"

namespace QZ::VANE::COMP {

class TapeDeck1 : public TapeDeckComponent {
public:
    static constexpr unsigned long kTableID = 69000;

    bool acceptsAsPrevComponent(const Component*) const override { return false; }
    bool acceptsAsNextComponent(const Component*) const override { return true; }
    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    uint32_t getSmallUIID() const override { return 417; }
    uint32_t getMidUIID() const override { return 415; }
};

} // namespace QZ::VANE::COMP
