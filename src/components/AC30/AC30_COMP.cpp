#include "src/components/AC30/AC30_COMP.h"

#include "src/components/AC30/AC30AU_COMP.h"

namespace QZ::VANE::COMP {

const tAmplifierIdentity AC30::c_aIdentity = {c_uTableID, 61, 94, 95, "DA Rir INIT"};

ComponentAudio* AC30::createAudio()
{
    return new AC30AU();
}

} // namespace QZ::VANE::COMP
