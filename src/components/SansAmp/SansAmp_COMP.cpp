/*
 * Supplies the pedal's identity and the factories for its audio unit and panels.
 */
#include "src/components/SansAmp/SansAmp_COMP.h"

#include "src/components/SansAmp/SansAmpUI_COMP.h"
#include "src/components/SansAmp/SansAmpAU_COMP.h"

namespace QZ::VANE::COMP {

// The form numbers also stand in the small, mid and big panel tables, so change them together.
const tPedalIdentity SansAmp::c_aIdentity = {c_uTableID, 297, 239, 69};

ComponentAudio* SansAmp::createAudio()
{
    return new SansAmpAU();
}

ComponentUI* SansAmp::createSmallUI() { return new SansAmpSmallUI(); }
ComponentUI* SansAmp::createMidUI() { return new SansAmpMidUI(); }
ComponentUI* SansAmp::createBigUI() { return new SansAmpBigUI(); }

} // namespace QZ::VANE::COMP
