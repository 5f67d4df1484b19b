#include "src/components/SansAmp/SansAmp_COMP.h"

#include "src/components/SansAmp/SansAmpAU_COMP.h"

namespace QZ::VANE::COMP {

const tPedalIdentity SansAmp::c_aIdentity = {c_uTableID, 297, 239, 69};

ComponentAudio* SansAmp::createAudio()
{
    return new SansAmpAU();
}

} // namespace QZ::VANE::COMP
