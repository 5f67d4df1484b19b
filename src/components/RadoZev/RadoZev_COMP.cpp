#include "src/components/RadoZev/RadoZev_COMP.h"

#include "src/components/RadoZev/RadoZevUI_COMP.h"
#include "src/components/RadoZev/RadoZevAU_COMP.h"

namespace QZ::VANE::COMP {

const tAmplifierIdentity RadoZev::c_aIdentity = {c_uTableID, 337, 336, 337, "Rado Zev INIT"};

ComponentAudio* RadoZev::createAudio()
{
    return new RadoZevAU();
}

ComponentUI* RadoZev::createSmallUI() { return new RadoZevSmallUI(); }
ComponentUI* RadoZev::createMidUI() { return new RadoZevMidUI(); }
// No big panel: the big view shows the small one.
ComponentUI* RadoZev::createBigUI() { return new RadoZevSmallUI(); }

} // namespace QZ::VANE::COMP
