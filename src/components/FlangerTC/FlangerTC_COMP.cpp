/*
 * Creates the flanger's audio unit, away from the code creating its panels.
 */
#include "src/components/FlangerTC/FlangerTC_COMP.h"

#include "src/components/FlangerTC/FlangerTCAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* FlangerTC::createAudio()
{
    return new FlangerTCAU();
}

} // namespace QZ::VANE::COMP
