// The modifier "Analog Sequencer" (table id 68000): up to 16 step levels at a
// note value of the host tempo with a glide between them, as a modulation
// source. It has a small and a mid panel, no big one.
#pragma once

#include "src/components/Framework/NoBigViewComponent_COMP.h"

namespace QZ::VANE::COMP {

class StepSequencer2 : public NoBigViewComponent {
public:
    static constexpr unsigned long kTableID = 68000;

    static const char* getName() { return "Analog Sequencer"; }

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    uint32_t getSmallUIID() const override { return 414; }
    uint32_t getMidUIID() const override { return 345; }
};

} // namespace QZ::VANE::COMP
