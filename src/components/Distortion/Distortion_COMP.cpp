#include "src/components/Distortion/Distortion_COMP.h"

#include "src/components/Distortion/DistortionAU_COMP.h"

namespace QZ::VANE::COMP {

const tPedalIdentity Distortion::c_aIdentity = {c_uTableID, 85, 84, 81};

ComponentAudio* Distortion::createAudio()
{
    return new DistortionAU();
}

} // namespace QZ::VANE::COMP
