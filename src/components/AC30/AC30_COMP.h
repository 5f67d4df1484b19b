// The "DA Rir": a normal and a brilliant channel, treble and bass, tone cut and tremolo.
// The rack component: table ID 38000, its panel forms and the cabinet head it
// brings (loaded with "DA Rir INIT").
#pragma once

#include "src/components/Framework/AmplifierComponent_COMP.h"

namespace QZ::VANE::COMP {

class AC30 : public AmplifierComponent {
public:
    static constexpr unsigned long c_uTableID = 38000;
    static const tAmplifierIdentity c_aIdentity;

    AC30() : AmplifierComponent(c_aIdentity) {}

    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
};

} // namespace QZ::VANE::COMP
