/*
 * Builds the reverb's three panels on a common base that gets the table ID 27000, a size and, for
 * two of them, a hint.
 */
#include "src/components/SpringReverb/SpringReverbPanels_COMP.h"

#include "src/components/SpringReverb/SpringReverb_COMP.h"

namespace QZ::VANE::COMP {

namespace {

// Each size has its own one-entry table, because the same text belongs to number 112 here and 117
// in the big panel.
constexpr PanelHint kSpringReverbMidHints[] = {{112, "Lets only the dry signal pass through"}};
constexpr PanelHint kSpringReverbBigHints[] = {{117, "Lets only the dry signal pass through"}};

} // namespace

SpringReverbSmallUI::SpringReverbSmallUI()
    : EffectPanel(27000, Component::eSmall)
{
}

SpringReverbMidUI::SpringReverbMidUI()
    : EffectPanel(27000, Component::eMid, kSpringReverbMidHints)
{
}

SpringReverbBigUI::SpringReverbBigUI()
    : EffectPanel(27000, Component::eBig, kSpringReverbBigHints)
{
}

ComponentUI* SpringReverb::createSmallUI() { return new SpringReverbSmallUI(); }

ComponentUI* SpringReverb::createMidUI() { return new SpringReverbMidUI(); }

ComponentUI* SpringReverb::createBigUI() { return new SpringReverbBigUI(); }

} // namespace QZ::VANE::COMP
