// The "Cat": a diode-clipping distortion pedal.
// The rack component: table ID 42000 and the forms of its panels.
#pragma once

#include "src/components/Framework/DrivePedalComponent_COMP.h"

namespace QZ::VANE::COMP {

class Cat : public DrivePedalComponent {
public:
    static constexpr unsigned long c_uTableID = 42000;
    static const tPedalIdentity c_aIdentity;
    static const char* getName() { return "Cat"; }

    Cat() : DrivePedalComponent(c_aIdentity) {}

    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
};

} // namespace QZ::VANE::COMP
