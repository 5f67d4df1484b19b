#include "src/components/Fender/Fender_COMP.h"

#include "src/components/Fender/FenderAU_COMP.h"

namespace QZ::VANE::COMP {

const tAmplifierIdentity Fender::c_aIdentity = {c_uTableID, 183, 181, 182, "Darez Idazer INIT"};

ComponentAudio* Fender::createAudio()
{
    return new FenderAU();
}

} // namespace QZ::VANE::COMP
