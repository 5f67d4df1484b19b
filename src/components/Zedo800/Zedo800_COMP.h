// The "Zedo 800": pre-amp and master volume, tone stack, presence and a boost switch.
// The rack component: table ID 56000, its panel forms and the cabinet head it
// brings (loaded with "Zedo 800 INIT").
#pragma once

#include "src/components/Framework/AmplifierComponent_COMP.h"

namespace QZ::VANE::COMP {

class Zedo800 : public AmplifierComponent {
public:
    static constexpr unsigned long c_uTableID = 56000;
    static const tAmplifierIdentity c_aIdentity;

    Zedo800() : AmplifierComponent(c_aIdentity) {}

    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
};

} // namespace QZ::VANE::COMP
