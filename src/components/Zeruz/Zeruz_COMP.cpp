#include "src/components/Zeruz/Zeruz_COMP.h"

#include "src/components/Zeruz/ZeruzAU_COMP.h"

namespace QZ::VANE::COMP {

const tAmplifierIdentity Zeruz::c_aIdentity = {c_uTableID, 289, 298, 290, "Zeruz INIT"};

ComponentAudio* Zeruz::createAudio()
{
    return new ZeruzAU();
}

} // namespace QZ::VANE::COMP
