// The "Vezavadez Amp": four preamplifier stages in four voicing modes (Clean, Raw, Vintage, Modern).
// The rack component: table ID 16000, its panel forms and the cabinet head it
// brings (loaded with "Vezavadez INIT").
#pragma once

#include "src/components/Framework/AmplifierComponent_COMP.h"

namespace QZ::VANE::COMP {

class Rectifier : public AmplifierComponent {
public:
    static constexpr unsigned long c_uTableID = 16000;
    static const tAmplifierIdentity c_aIdentity;

    Rectifier() : AmplifierComponent(c_aIdentity) {}

    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
};

} // namespace QZ::VANE::COMP
