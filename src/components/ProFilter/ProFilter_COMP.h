// The rack component "ProFilter" (table ID 64000): a resonant 2- and 4-pole
// multimode filter with a small and a mid panel.
#pragma once

#include "src/components/Framework/NoBigViewComponent_COMP.h"

namespace QZ::VANE::COMP {

class ProFilter : public NoBigViewComponent {
public:
    static constexpr unsigned long kTableID = 64000;
    static const char* getName() { return "ProFilter"; }

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    uint32_t getSmallUIID() const override { return 412; }
    uint32_t getMidUIID() const override { return 411; }
};

} // namespace QZ::VANE::COMP
