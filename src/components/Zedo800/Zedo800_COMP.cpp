#include "src/components/Zedo800/Zedo800_COMP.h"

#include "src/components/Zedo800/Zedo800AU_COMP.h"

namespace QZ::VANE::COMP {

const tAmplifierIdentity Zedo800::c_aIdentity = {c_uTableID, 359, 358, 353, "Zedo 800 INIT"};

ComponentAudio* Zedo800::createAudio()
{
    return new Zedo800AU();
}

} // namespace QZ::VANE::COMP
