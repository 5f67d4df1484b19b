// The modifier "LFO" (table id 59000): a low-frequency oscillator with five
// waveforms, free or locked to the host's tempo, as a modulation source.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class LFO : public Component {
public:
    static constexpr unsigned long kTableID = 59000;

    static const char* getName() { return "LFO"; }

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 380; }
    uint32_t getMidUIID() const override { return 379; }
    uint32_t getBigUIID() const override { return 379; }
};

} // namespace QZ::VANE::COMP
