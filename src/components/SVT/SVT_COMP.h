// The "DadiZO": a tube bass amplifier with shelving tone stack, mid sweep and
// a nine-band graphic equaliser. The rack component: table ID 54000, its
// panel forms, shown big first, and the cabinet head it brings (loaded with
// "DadiZO INIT").
#pragma once

#include "src/components/Framework/AmplifierComponent_COMP.h"

namespace QZ::VANE::COMP {

class SVT : public AmplifierComponent {
public:
    static constexpr unsigned long c_uTableID = 54000;
    static const tAmplifierIdentity c_aIdentity;

    SVT() : AmplifierComponent(c_aIdentity) { initViewMode(eBig); }

    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
};

} // namespace QZ::VANE::COMP
