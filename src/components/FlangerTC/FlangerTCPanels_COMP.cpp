/*
 * Builds the flanger's three panels from table id 28000 and lets the mid and big ones speed up
 * their mode selector once the base class has registered the controls.
 */
#include "src/components/FlangerTC/FlangerTCPanels_COMP.h"

#include "src/components/FlangerTC/FlangerTC_COMP.h"
#include "xgl/src/Controls/SelectorControl_XGL.h"

namespace QZ::VANE::COMP {

FlangerTCSmallUI::FlangerTCSmallUI()
    : EffectPanel(28000, Component::eSmall)
{
}

void FlangerTCModeUI::registerParameterControls()
{
    EffectPanel::registerParameterControls();
    // The cast yields null for a missing control or one of another type, and the scale then stays.
    // The factor multiplies the present scale, so 0.5 becomes 2.
    if (auto* mode = dynamic_cast<QZ::XGL::SelectorControl*>(getControl(kModeID)))
        mode->setDragScale(mode->getDragScale() * 4.0f);
}

FlangerTCMidUI::FlangerTCMidUI()
    : FlangerTCModeUI(28000, Component::eMid)
{
}

FlangerTCBigUI::FlangerTCBigUI()
    : FlangerTCModeUI(28000, Component::eBig)
{
}

ComponentUI* FlangerTC::createSmallUI() { return new FlangerTCSmallUI(); }

ComponentUI* FlangerTC::createMidUI() { return new FlangerTCMidUI(); }

ComponentUI* FlangerTC::createBigUI() { return new FlangerTCBigUI(); }

} // namespace QZ::VANE::COMP
