/*
 * Creates the graphic equaliser's audio unit, a new one per call.
 */
#include "src/components/EQ_Graphic/EQ_Graphic_COMP.h"

#include "src/components/EQ_Graphic/EQ_GraphicAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* EQ_Graphic::createAudio()
{
    return new EQ_GraphicAU();
}

} // namespace QZ::VANE::COMP
