/*
 * Builds the three panel sizes of component 33000, each passing its size to EffectPanel, and hands
 * out a new panel per factory call.
 */
#include "src/components/StudioReverb/StudioReverbPanels_COMP.h"

#include "src/components/StudioReverb/StudioReverb_COMP.h"

namespace QZ::VANE::COMP {

namespace {

// The hint needs a table per size, since the number beside the text differs: 112 here, 117 for
// big.
constexpr PanelHint kStudioReverbMidHints[] = {{112, "Lets only the dry signal pass through"}};
constexpr PanelHint kStudioReverbBigHints[] = {{117, "Lets only the dry signal pass through"}};

} // namespace

StudioReverbSmallUI::StudioReverbSmallUI()
    : EffectPanel(33000, Component::eSmall)
{
}

StudioReverbMidUI::StudioReverbMidUI()
    : EffectPanel(33000, Component::eMid, kStudioReverbMidHints)
{
}

StudioReverbBigUI::StudioReverbBigUI()
    : EffectPanel(33000, Component::eBig, kStudioReverbBigHints)
{
}

ComponentUI* StudioReverb::createSmallUI() { return new StudioReverbSmallUI(); }

ComponentUI* StudioReverb::createMidUI() { return new StudioReverbMidUI(); }

ComponentUI* StudioReverb::createBigUI() { return new StudioReverbBigUI(); }

} // namespace QZ::VANE::COMP
