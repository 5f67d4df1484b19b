/*
 * Constructs the limiter's panels and defines the component's panel factories. Both panels pass
 * 18000, equal to Limiter::kTableID, and differ in the view.
 */
#include "src/components/Limiter/LimiterPanels_COMP.h"

#include "src/components/Limiter/Limiter_COMP.h"

namespace QZ::VANE::COMP {

LimiterSmallUI::LimiterSmallUI()
    : EffectPanel(18000, Component::eSmall)
{
}

LimiterMidUI::LimiterMidUI()
    : EffectPanel(18000, Component::eMid)
{
}

ComponentUI* Limiter::createSmallUI() { return new LimiterSmallUI(); }

ComponentUI* Limiter::createMidUI() { return new LimiterMidUI(); }

// Matches getBigUIID, which returns the mid form.
ComponentUI* Limiter::createBigUI() { return new LimiterMidUI(); }

} // namespace QZ::VANE::COMP
