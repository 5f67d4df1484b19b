// The "Treble Booster": a clean, linear treble boost that keeps the channels apart.
// The rack component: table ID 40000 and the forms of its panels.
#pragma once

#include "src/components/Framework/DrivePedalComponent_COMP.h"

namespace QZ::VANE::COMP {

class TrebleBooster : public DrivePedalComponent {
public:
    static constexpr unsigned long c_uTableID = 40000;
    static const tPedalIdentity c_aIdentity;

    TrebleBooster() : DrivePedalComponent(c_aIdentity) {}

    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    // The big view is a second mid panel.
    ComponentUI* createBigUI() override;
};

} // namespace QZ::VANE::COMP
