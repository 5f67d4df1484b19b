/*
 * Builds the tremolo's three panels, which differ only in the view passed to the base, and the
 * component's factories for them. The 13000 repeats Tremolo::c_uTableID.
 */
#include "src/components/Tremolo/TremoloPanels_COMP.h"

#include "src/components/Tremolo/Tremolo_COMP.h"

namespace QZ::VANE::COMP {

TremoloSmallUI::TremoloSmallUI()
    : EffectPanel(13000, Component::eSmall)
{
}

TremoloMidUI::TremoloMidUI()
    : EffectPanel(13000, Component::eMid)
{
}

TremoloBigUI::TremoloBigUI()
    : EffectPanel(13000, Component::eBig)
{
}

ComponentUI* Tremolo::createSmallUI() { return new TremoloSmallUI(); }

ComponentUI* Tremolo::createMidUI() { return new TremoloMidUI(); }

ComponentUI* Tremolo::createBigUI() { return new TremoloBigUI(); }

} // namespace QZ::VANE::COMP
