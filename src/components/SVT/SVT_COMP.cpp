#include "src/components/SVT/SVT_COMP.h"

#include "src/components/SVT/SVTAU_COMP.h"

namespace QZ::VANE::COMP {

const tAmplifierIdentity SVT::c_aIdentity = {c_uTableID, 352, 351, 346, "DadiZO INIT"};

ComponentAudio* SVT::createAudio()
{
    return new SVTAU();
}

} // namespace QZ::VANE::COMP
