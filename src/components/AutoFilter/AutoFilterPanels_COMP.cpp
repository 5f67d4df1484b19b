/*
 * Builds the small, mid and big panels by passing EffectPanel the table ID 47000 and a size. The
 * literal repeats AutoFilter::kTableID, so both have to change together.
 */
#include "src/components/AutoFilter/AutoFilterPanels_COMP.h"

#include "src/components/AutoFilter/AutoFilter_COMP.h"

namespace QZ::VANE::COMP {

AutoFilterSmallUI::AutoFilterSmallUI()
    : EffectPanel(47000, Component::eSmall)
{
}

AutoFilterMidUI::AutoFilterMidUI()
    : EffectPanel(47000, Component::eMid)
{
}

AutoFilterBigUI::AutoFilterBigUI()
    : EffectPanel(47000, Component::eBig)
{
}

ComponentUI* AutoFilter::createSmallUI() { return new AutoFilterSmallUI(); }

ComponentUI* AutoFilter::createMidUI() { return new AutoFilterMidUI(); }

ComponentUI* AutoFilter::createBigUI() { return new AutoFilterBigUI(); }

} // namespace QZ::VANE::COMP
