// The modifier "Step Sequencer" (table id 61000): a gate pattern of up to 16
// steps at a note value of the host tempo, as a modulation source.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class StepSequencer : public Component {
public:
    static constexpr unsigned long kTableID = 61000;

    static const char* getName() { return "Step Sequencer"; }

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 392; }
    uint32_t getMidUIID() const override { return 391; }
    uint32_t getBigUIID() const override { return 413; }
};

} // namespace QZ::VANE::COMP
