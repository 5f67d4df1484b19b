// The rack component "Cry Wah" (table ID 71000): a modelled inductor wah on
// one control, the pedal, with a small and a mid panel.
#pragma once

#include "src/components/Framework/NoBigViewComponent_COMP.h"

namespace QZ::VANE::COMP {

class CryBaby : public NoBigViewComponent {
public:
    static constexpr unsigned long kTableID = 71000;

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    uint32_t getSmallUIID() const override { return 432; }
    uint32_t getMidUIID() const override { return 431; }
};

} // namespace QZ::VANE::COMP
