/*
 * Builds the Cat's audio unit and its three panels, a new object on each call.
 */
#include "src/components/Cat/Cat_COMP.h"

#include "src/components/Cat/CatUI_COMP.h"
#include "src/components/Cat/CatAU_COMP.h"

namespace QZ::VANE::COMP {

// The form numbers repeat those of the tables in CatUI_COMP.cpp.
const tPedalIdentity Cat::c_aIdentity = {c_uTableID, 77, 130, 104};

ComponentAudio* Cat::createAudio()
{
    return new CatAU();
}

ComponentUI* Cat::createSmallUI() { return new CatSmallUI(); }
ComponentUI* Cat::createMidUI() { return new CatMidUI(); }
ComponentUI* Cat::createBigUI() { return new CatBigUI(); }

} // namespace QZ::VANE::COMP
