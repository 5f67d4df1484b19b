// The "Videdavu": bright and normal volumes, bass/mid/treble, presence, fixed-bias power stage.
// The rack component: table ID 62000, its panel forms and the cabinet head it
// brings (loaded with "Videdavu INIT").
#pragma once

#include "src/components/Framework/AmplifierComponent_COMP.h"

namespace QZ::VANE::COMP {

class Bassman : public AmplifierComponent {
public:
    static constexpr unsigned long c_uTableID = 62000;
    static const tAmplifierIdentity c_aIdentity;

    Bassman() : AmplifierComponent(c_aIdentity) {}

    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
};

} // namespace QZ::VANE::COMP
