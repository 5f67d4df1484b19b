/*
 * Supplies the amplifier's identity and creates its audio unit and panels, a new object per call.
 */
#include "src/components/Bassman/Bassman_COMP.h"

#include "src/components/Bassman/BassmanUI_COMP.h"
#include "src/components/Bassman/BassmanAU_COMP.h"

namespace QZ::VANE::COMP {

// 399, 398 and 393 must match the form numbers in the tables of BassmanUI_COMP.cpp.
const tAmplifierIdentity Bassman::c_aIdentity = {c_uTableID, 399, 398, 393, "Videdavu INIT"};

ComponentAudio* Bassman::createAudio()
{
    return new BassmanAU();
}

ComponentUI* Bassman::createSmallUI() { return new BassmanSmallUI(); }
ComponentUI* Bassman::createMidUI() { return new BassmanMidUI(); }
ComponentUI* Bassman::createBigUI() { return new BassmanBigUI(); }

} // namespace QZ::VANE::COMP
