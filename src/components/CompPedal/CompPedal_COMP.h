// The stomp compressor: a feedback compressor of the sustain-pedal kind with
// a gain meter.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class CompPedal : public Component {
public:
    static constexpr unsigned long kTableID = 48000;

    // The display name the registry gives the type.
    static const char* getName() { return "Stomp Compressor"; }

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 331; }
    uint32_t getMidUIID() const override { return 330; }
    uint32_t getBigUIID() const override { return 325; }
};

} // namespace QZ::VANE::COMP
