// The "Zedavedo": a diode-clipping overdrive pedal.
// The rack component: table ID 15000 and the forms of its panels.
#pragma once

#include "src/components/Framework/DrivePedalComponent_COMP.h"

namespace QZ::VANE::COMP {

class Zedavedo : public DrivePedalComponent {
public:
    static constexpr unsigned long c_uTableID = 15000;
    static const tPedalIdentity c_aIdentity;

    Zedavedo() : DrivePedalComponent(c_aIdentity) {}

    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
};

} // namespace QZ::VANE::COMP
