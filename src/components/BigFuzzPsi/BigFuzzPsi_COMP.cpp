/*
 * Supplies the pedal's identity and creates its audio unit and panels, a new object per call.
 */
#include "src/components/BigFuzzPsi/BigFuzzPsi_COMP.h"

#include "src/components/BigFuzzPsi/BigFuzzPsiUI_COMP.h"
#include "src/components/BigFuzzPsi/BigFuzzPsiAU_COMP.h"

namespace QZ::VANE::COMP {

// The form numbers 190, 189 and 138 must match those in BigFuzzPsiUI_COMP.cpp.
const tPedalIdentity BigFuzzPsi::c_aIdentity = {c_uTableID, 190, 189, 138};

ComponentAudio* BigFuzzPsi::createAudio()
{
    return new BigFuzzPsiAU();
}

ComponentUI* BigFuzzPsi::createSmallUI() { return new BigFuzzPsiSmallUI(); }
ComponentUI* BigFuzzPsi::createMidUI() { return new BigFuzzPsiMidUI(); }
ComponentUI* BigFuzzPsi::createBigUI() { return new BigFuzzPsiBigUI(); }

} // namespace QZ::VANE::COMP
