/*
 * Builds the delay's three panels and hands out new ones on request. The small one is a plain
 * effect panel; the mid and big ones also receive the tempo sync parameter's name and a hint list.
 */
#include "src/components/QM5Delay/QM5DelayPanels_COMP.h"

#include "src/components/QM5Delay/QM5Delay_COMP.h"

namespace QZ::VANE::COMP {

namespace {

// The same hint serves both sizes, under 112 here and 117 in the big panel.
constexpr PanelHint kQM5DelayMidHints[] = {{112, "Lets only the dry signal pass through"}};
constexpr PanelHint kQM5DelayBigHints[] = {{117, "Lets only the dry signal pass through"}};

} // namespace

QM5DelaySmallUI::QM5DelaySmallUI()
    : EffectPanel(23000, Component::eSmall)
{
}

QM5DelayMidUI::QM5DelayMidUI()
    : TapSyncPanel(23000, Component::eMid, 4, "Tempo Sync", kQM5DelayMidHints)
{
}

QM5DelayBigUI::QM5DelayBigUI()
    : TapSyncPanel(23000, Component::eBig, 3, "Tempo Sync", kQM5DelayBigHints)
{
}

ComponentUI* QM5Delay::createSmallUI() { return new QM5DelaySmallUI(); }

ComponentUI* QM5Delay::createMidUI() { return new QM5DelayMidUI(); }

ComponentUI* QM5Delay::createBigUI() { return new QM5DelayBigUI(); }

} // namespace QZ::VANE::COMP
