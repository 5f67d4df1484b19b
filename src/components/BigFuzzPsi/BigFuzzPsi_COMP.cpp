#include "src/components/BigFuzzPsi/BigFuzzPsi_COMP.h"

#include "src/components/BigFuzzPsi/BigFuzzPsiAU_COMP.h"

namespace QZ::VANE::COMP {

const tPedalIdentity BigFuzzPsi::c_aIdentity = {c_uTableID, 190, 189, 138};

ComponentAudio* BigFuzzPsi::createAudio()
{
    return new BigFuzzPsiAU();
}

} // namespace QZ::VANE::COMP
