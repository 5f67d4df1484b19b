/*
 * Supplies the wah's audio unit; its panels are created elsewhere.
 */
#include "src/components/CryBaby/CryBaby_COMP.h"

#include "src/components/CryBaby/CryBabyAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* CryBaby::createAudio()
{
    return new CryBabyAU();
}

} // namespace QZ::VANE::COMP
