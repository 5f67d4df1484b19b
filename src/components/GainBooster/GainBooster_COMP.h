// The "Gain Booster": a clean boost of 0 to 30 dB on both channels, kept apart.
// The rack component: table ID 65000 and the forms of its panels.
#pragma once

#include "src/components/Framework/DrivePedalComponent_COMP.h"

namespace QZ::VANE::COMP {

class GainBooster : public DrivePedalComponent {
public:
    static constexpr unsigned long c_uTableID = 65000;
    static const tPedalIdentity c_aIdentity;
    static const char* getName() { return "Gain Booster"; }

    GainBooster() : DrivePedalComponent(c_aIdentity) {}

    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
};

} // namespace QZ::VANE::COMP
