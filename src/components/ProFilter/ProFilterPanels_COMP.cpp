/*
 * Builds the filter's small and mid panels and hands out new ones on request.
 */
#include "src/components/ProFilter/ProFilterPanels_COMP.h"

#include "src/components/ProFilter/ProFilter_COMP.h"

namespace QZ::VANE::COMP {

// 64000 repeats ProFilter::kTableID, so the two must change together.
ProFilterSmallUI::ProFilterSmallUI()
    : EffectPanel(64000, Component::eSmall)
{
}

ProFilterMidUI::ProFilterMidUI()
    : EffectPanel(64000, Component::eMid)
{
}

ComponentUI* ProFilter::createSmallUI() { return new ProFilterSmallUI(); }

ComponentUI* ProFilter::createMidUI() { return new ProFilterMidUI(); }

} // namespace QZ::VANE::COMP
