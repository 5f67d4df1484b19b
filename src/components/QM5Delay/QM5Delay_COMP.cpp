/*
 * Creates the delay's audio unit, a new one for each call.
 */
#include "src/components/QM5Delay/QM5Delay_COMP.h"

#include "src/components/QM5Delay/QM5DelayAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* QM5Delay::createAudio()
{
    return new QM5DelayAU();
}

} // namespace QZ::VANE::COMP
