/*
 * Builds the three shelving equaliser panels, all on table 25000, and creates them for the
 * component.
 */
#include "src/components/EQ_Shelf/EQ_ShelfPanels_COMP.h"

#include "src/components/EQ_Shelf/EQ_Shelf_COMP.h"

namespace QZ::VANE::COMP {

EQ_ShelfSmallUI::EQ_ShelfSmallUI()
    : EffectPanel(25000, Component::eSmall)
{
}

EQ_ShelfMidUI::EQ_ShelfMidUI()
    : EQPanel<EQ_ShelfControl, EQ_ShelfAU, true>(25000, Component::eMid)
{
}

// The last template argument is false here and true for the mid panel, as with the parametric
// equaliser.
EQ_ShelfBigUI::EQ_ShelfBigUI()
    : EQPanel<EQ_ShelfControl, EQ_ShelfAU, false>(25000, Component::eBig)
{
}

ComponentUI* EQ_Shelf::createSmallUI() { return new EQ_ShelfSmallUI(); }

ComponentUI* EQ_Shelf::createMidUI() { return new EQ_ShelfMidUI(); }

ComponentUI* EQ_Shelf::createBigUI() { return new EQ_ShelfBigUI(); }

} // namespace QZ::VANE::COMP
