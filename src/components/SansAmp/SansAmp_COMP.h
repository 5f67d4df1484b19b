// The "TransAmp": an amplifier and cabinet emulator pedal.
// The rack component: table ID 45000 and the forms of its panels.
#pragma once

#include "src/components/Framework/DrivePedalComponent_COMP.h"

namespace QZ::VANE::COMP {

class SansAmp : public DrivePedalComponent {
public:
    static constexpr unsigned long c_uTableID = 45000;
    static const tPedalIdentity c_aIdentity;
    static const char* getName() { return "TransAmp"; }

    SansAmp() : DrivePedalComponent(c_aIdentity) {}

    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
};

} // namespace QZ::VANE::COMP
