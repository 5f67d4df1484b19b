/*
 * Creates the pedal's audio unit and its three panels, a new object per call.
 */
#include "src/components/Distortion/Distortion_COMP.h"

#include "src/components/Distortion/DistortionUI_COMP.h"
#include "src/components/Distortion/DistortionAU_COMP.h"

namespace QZ::VANE::COMP {

// Small, mid and big form; the same numbers open the tables in DistortionUI.
const tPedalIdentity Distortion::c_aIdentity = {c_uTableID, 85, 84, 81};

ComponentAudio* Distortion::createAudio()
{
    return new DistortionAU();
}

ComponentUI* Distortion::createSmallUI() { return new DistortionSmallUI(); }
ComponentUI* Distortion::createMidUI() { return new DistortionMidUI(); }
ComponentUI* Distortion::createBigUI() { return new DistortionBigUI(); }

} // namespace QZ::VANE::COMP
