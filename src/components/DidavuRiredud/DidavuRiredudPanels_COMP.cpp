/*
 * Builds the delay's three panels, all keyed by 36000 and told apart by the view argument. Mid and
 * big add tap and sync handling; small is a plain effect panel.
 */
#include "src/components/DidavuRiredud/DidavuRiredudPanels_COMP.h"

#include "src/components/DidavuRiredud/DidavuRiredud_COMP.h"

namespace QZ::VANE::COMP {

namespace {

// The hint is the same on both forms, but its control is 91 here and 93 on the big one.
constexpr PanelHint kDidavuRiredudMidHints[] = {{91, "Lets only the dry signal pass through"}};
constexpr PanelHint kDidavuRiredudBigHints[] = {{93, "Lets only the dry signal pass through"}};

} // namespace

DidavuRiredudSmallUI::DidavuRiredudSmallUI()
    : EffectPanel(36000, Component::eSmall)
{
}

// "Sync" must match the switch's name in DidavuRiredudAU.
DidavuRiredudMidUI::DidavuRiredudMidUI()
    : TapSyncPanel(36000, Component::eMid, 88, "Sync", kDidavuRiredudMidHints)
{
}

DidavuRiredudBigUI::DidavuRiredudBigUI()
    : TapSyncPanel(36000, Component::eBig, 88, "Sync", kDidavuRiredudBigHints)
{
}

ComponentUI* DidavuRiredud::createSmallUI() { return new DidavuRiredudSmallUI(); }

ComponentUI* DidavuRiredud::createMidUI() { return new DidavuRiredudMidUI(); }

ComponentUI* DidavuRiredud::createBigUI() { return new DidavuRiredudBigUI(); }

} // namespace QZ::VANE::COMP
