/*
 * Gives the amplifier base the Zeruz identity and creates a new audio part or panel on each
 * request.
 */
#include "src/components/Zeruz/Zeruz_COMP.h"

#include "src/components/Zeruz/ZeruzUI_COMP.h"
#include "src/components/Zeruz/ZeruzAU_COMP.h"

namespace QZ::VANE::COMP {

// 289, 298 and 290 also open the small, mid and big panel tables.
const tAmplifierIdentity Zeruz::c_aIdentity = {c_uTableID, 289, 298, 290, "Zeruz INIT"};

ComponentAudio* Zeruz::createAudio()
{
    return new ZeruzAU();
}

ComponentUI* Zeruz::createSmallUI() { return new ZeruzSmallUI(); }
ComponentUI* Zeruz::createMidUI() { return new ZeruzMidUI(); }
ComponentUI* Zeruz::createBigUI() { return new ZeruzBigUI(); }

} // namespace QZ::VANE::COMP
