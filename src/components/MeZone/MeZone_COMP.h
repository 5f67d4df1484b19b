// The "MeZone": a high-gain distortion pedal with equalisers before and after the clipper.
// The rack component: table ID 46000 and the forms of its panels.
#pragma once

#include "src/components/Framework/DrivePedalComponent_COMP.h"

namespace QZ::VANE::COMP {

class MeZone : public DrivePedalComponent {
public:
    static constexpr unsigned long c_uTableID = 46000;
    static const tPedalIdentity c_aIdentity;
    static const char* getName() { return "MeZone"; }

    MeZone() : DrivePedalComponent(c_aIdentity) {}

    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
};

} // namespace QZ::VANE::COMP
