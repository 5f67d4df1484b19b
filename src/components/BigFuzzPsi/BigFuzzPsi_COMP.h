// The "Big Fuzz Psi": a two-stage fuzz pedal.
// The rack component: table ID 43000 and the forms of its panels.
#pragma once

#include "src/components/Framework/DrivePedalComponent_COMP.h"

namespace QZ::VANE::COMP {

class BigFuzzPsi : public DrivePedalComponent {
public:
    static constexpr unsigned long c_uTableID = 43000;
    static const tPedalIdentity c_aIdentity;
    static const char* getName() { return "Big Fuzz Psi"; }

    BigFuzzPsi() : DrivePedalComponent(c_aIdentity) {}

    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
};

} // namespace QZ::VANE::COMP
