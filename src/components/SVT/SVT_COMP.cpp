/*
 * Supplies the amplifier's identity record and the factories for its audio unit and its three
 * panel sizes; each call allocates a new object.
 */
#include "src/components/SVT/SVT_COMP.h"

#include "src/components/SVT/SVTUI_COMP.h"
#include "src/components/SVT/SVTAU_COMP.h"

namespace QZ::VANE::COMP {

const tAmplifierIdentity SVT::c_aIdentity = {c_uTableID, 352, 351, 346, "DadiZO INIT"};

ComponentAudio* SVT::createAudio()
{
    return new SVTAU();
}

ComponentUI* SVT::createSmallUI() { return new SVTSmallUI(); }
ComponentUI* SVT::createMidUI() { return new SVTMidUI(); }
ComponentUI* SVT::createBigUI() { return new SVTBigUI(); }

} // namespace QZ::VANE::COMP
