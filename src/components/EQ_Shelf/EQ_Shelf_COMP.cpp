/*
 * Supplies the audio half of the rack component: each call returns a fresh EQ_ShelfAU.
 */
#include "src/components/EQ_Shelf/EQ_Shelf_COMP.h"

#include "src/components/EQ_Shelf/EQ_ShelfAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* EQ_Shelf::createAudio()
{
    return new EQ_ShelfAU();
}

} // namespace QZ::VANE::COMP
