#include "src/components/RadoZev/RadoZev_COMP.h"

#include "src/components/RadoZev/RadoZevAU_COMP.h"

namespace QZ::VANE::COMP {

const tAmplifierIdentity RadoZev::c_aIdentity = {c_uTableID, 337, 336, 337, "Rado Zev INIT"};

ComponentAudio* RadoZev::createAudio()
{
    return new RadoZevAU();
}

} // namespace QZ::VANE::COMP
