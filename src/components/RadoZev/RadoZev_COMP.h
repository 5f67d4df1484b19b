// The "Rado Zev": a solid-state amplifier with a built-in chorus and vibrato.
// The rack component: table ID 49000, its panel forms (the big view shows the
// small panel) and the cabinet head it brings (loaded with "Rado Zev INIT").
#pragma once

#include "src/components/Framework/AmplifierComponent_COMP.h"

namespace QZ::VANE::COMP {

class RadoZev : public AmplifierComponent {
public:
    static constexpr unsigned long c_uTableID = 49000;
    static const tAmplifierIdentity c_aIdentity;

    RadoZev() : AmplifierComponent(c_aIdentity) {}

    static const char* getName() { return "Rado Zev"; }

    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
};

} // namespace QZ::VANE::COMP
