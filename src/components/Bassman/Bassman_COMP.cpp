#include "src/components/Bassman/Bassman_COMP.h"

#include "src/components/Bassman/BassmanAU_COMP.h"

namespace QZ::VANE::COMP {

const tAmplifierIdentity Bassman::c_aIdentity = {c_uTableID, 399, 398, 393, "Videdavu INIT"};

ComponentAudio* Bassman::createAudio()
{
    return new BassmanAU();
}

} // namespace QZ::VANE::COMP
