// The "Demon": a distortion pedal with a sweepable mid boost and a sweepable three-band equaliser.
// The rack component: table ID 44000 and the forms of its panels.
#pragma once

#include "src/components/Framework/DrivePedalComponent_COMP.h"

namespace QZ::VANE::COMP {

class Demon : public DrivePedalComponent {
public:
    static constexpr unsigned long c_uTableID = 44000;
    static const tPedalIdentity c_aIdentity;
    static const char* getName() { return "Demon"; }

    Demon() : DrivePedalComponent(c_aIdentity) {}

    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
};

} // namespace QZ::VANE::COMP
