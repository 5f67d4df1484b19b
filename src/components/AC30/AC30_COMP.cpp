/*
 * Creates the amplifier's audio unit and panels as new objects that pass to the caller.
 */
#include "src/components/AC30/AC30_COMP.h"

#include "src/components/AC30/AC30UI_COMP.h"
#include "src/components/AC30/AC30AU_COMP.h"

namespace QZ::VANE::COMP {

// 61, 94 and 95 are also the first entries of the three panel tables and must agree with them.
const tAmplifierIdentity AC30::c_aIdentity = {c_uTableID, 61, 94, 95, "DA Rir INIT"};

ComponentAudio* AC30::createAudio()
{
    return new AC30AU();
}

ComponentUI* AC30::createSmallUI() { return new AC30SmallUI(); }
ComponentUI* AC30::createMidUI() { return new AC30MidUI(); }
ComponentUI* AC30::createBigUI() { return new AC30BigUI(); }

} // namespace QZ::VANE::COMP
