/*
 * Builds the three panels, each from the table ID and its view size, and defines Vodoviv's panel
 * factories here, which keeps the panel classes out of the component's own source.
 */
#include "src/components/Vodoviv/VodovivPanels_COMP.h"

#include "src/components/Vodoviv/Vodoviv_COMP.h"

namespace QZ::VANE::COMP {

VodovivSmallUI::VodovivSmallUI()
    : EffectPanel(35000, Component::eSmall)
{
}

VodovivMidUI::VodovivMidUI()
    : EffectPanel(35000, Component::eMid)
{
}

VodovivBigUI::VodovivBigUI()
    : EffectPanel(35000, Component::eBig)
{
}

ComponentUI* Vodoviv::createSmallUI() { return new VodovivSmallUI(); }

ComponentUI* Vodoviv::createMidUI() { return new VodovivMidUI(); }

ComponentUI* Vodoviv::createBigUI() { return new VodovivBigUI(); }

} // namespace QZ::VANE::COMP
