// The "Distortion": a diode-clipping distortion pedal with a tone crossfade.
// The rack component: table ID 17000 and the forms of its panels.
#pragma once

#include "src/components/Framework/DrivePedalComponent_COMP.h"

namespace QZ::VANE::COMP {

class Distortion : public DrivePedalComponent {
public:
    static constexpr unsigned long c_uTableID = 17000;
    static const tPedalIdentity c_aIdentity;

    Distortion() : DrivePedalComponent(c_aIdentity) {}

    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
};

} // namespace QZ::VANE::COMP
