/*
 * Joins the amplifier's identity to the audio unit and panels it is built from.
 */
#include "src/components/Rectifier/Rectifier_COMP.h"

#include "src/components/Rectifier/RectifierUI_COMP.h"
#include "src/components/Rectifier/RectifierAU_COMP.h"

namespace QZ::VANE::COMP {

// 80, 79 and 76 are the leading numbers of the small, mid and big panel tables, in that order.
const tAmplifierIdentity Rectifier::c_aIdentity = {c_uTableID, 80, 79, 76, "Vezavadez INIT"};

ComponentAudio* Rectifier::createAudio()
{
    return new RectifierAU();
}

ComponentUI* Rectifier::createSmallUI() { return new RectifierSmallUI(); }
ComponentUI* Rectifier::createMidUI() { return new RectifierMidUI(); }
ComponentUI* Rectifier::createBigUI() { return new RectifierBigUI(); }

} // namespace QZ::VANE::COMP
