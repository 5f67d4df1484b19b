// The "Fuzz Ace": a transistor fuzz pedal.
// The rack component: table ID 41000 and the forms of its panels.
#pragma once

#include "src/components/Framework/DrivePedalComponent_COMP.h"

namespace QZ::VANE::COMP {

class FuzzAce : public DrivePedalComponent {
public:
    static constexpr unsigned long c_uTableID = 41000;
    static const tPedalIdentity c_aIdentity;
    static const char* getName() { return "Fuzz Ace"; }

    FuzzAce() : DrivePedalComponent(c_aIdentity) {}

    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
};

} // namespace QZ::VANE::COMP
