// The modifier "Envelope" (table id 57000): a breakpoint envelope with loop,
// release and automatic trigger, as a modulation source.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class MultiStepEnvelope : public Component {
public:
    static constexpr unsigned long kTableID = 57000;

    static const char* getName() { return "Envelope"; }

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 368; }
    uint32_t getMidUIID() const override { return 367; }
    uint32_t getBigUIID() const override { return 367; }
};

} // namespace QZ::VANE::COMP
