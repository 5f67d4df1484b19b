// The "Daruz Uvi": a clean amplifier with bright switch, bass/mid/treble, a
// built-in spring reverb and a lamp vibrato. The rack component: table ID
// 30000, its panel forms and the cabinet head it brings (loaded with
// "Darez Idazer INIT").
#pragma once

#include "src/components/Framework/AmplifierComponent_COMP.h"

namespace QZ::VANE::COMP {

class Fender : public AmplifierComponent {
public:
    static constexpr unsigned long c_uTableID = 30000;
    static const tAmplifierIdentity c_aIdentity;

    Fender() : AmplifierComponent(c_aIdentity) {}

    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
};

} // namespace QZ::VANE::COMP
