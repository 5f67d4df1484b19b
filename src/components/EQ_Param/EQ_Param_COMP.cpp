/*
 * Creates the parametric equaliser's audio unit, a new one per call.
 */
#include "src/components/EQ_Param/EQ_Param_COMP.h"

#include "src/components/EQ_Param/EQ_ParamAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* EQ_Param::createAudio()
{
    return new EQ_ParamAU();
}

} // namespace QZ::VANE::COMP
