// The "Zeruz Amp": a two-channel tube amplifier (bright and warm volumes, tone stack, presence).
// The rack component: table ID 34000, its panel forms and the cabinet head it
// brings (loaded with "Zeruz INIT").
#pragma once

#include "src/components/Framework/AmplifierComponent_COMP.h"

namespace QZ::VANE::COMP {

class Zeruz : public AmplifierComponent {
public:
    static constexpr unsigned long c_uTableID = 34000;
    static const tAmplifierIdentity c_aIdentity;

    Zeruz() : AmplifierComponent(c_aIdentity) {}

    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
};

} // namespace QZ::VANE::COMP
