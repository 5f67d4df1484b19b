/*
 * Runs the tuner's big panel: it ties controls to the tuner's parameters by name, sets up the
 * strobe and answers the buttons and the context menu. Naming and hiding go through static helpers
 * of the mid and small panels, so those actions share their code.
 */
#include "src/components/Tuner/TunerCompBigUI_COMP.h"

#include "src/components/Tuner/TunerCompMidUI_COMP.h"
#include "src/components/Tuner/TunerCompSmallUI_COMP.h"
#include "src/gui/Tools/ToolPanelLinks_GUI.h"
#include "src/gui/Tools/ToolPanelMenus_GUI.h"
#include "src/gui/Tuner/TunerStrobe_GUI.h"
#include "src/gui/Tuner/TunerToneStep_GUI.h"
#include "xgl/src/Controls/LabelControl_XGL.h"

namespace QZ::VANE::COMP {

bool TunerCompBigUI::init()
{
    const bool done = ComponentUI::init();
    // Set after the base's init and regardless of its result, which is passed on unchanged.
    QZ::VANE::GUI::ToolPanelLinks::setHint(*this, kHide, "Hide Tuner");
    return done;
}

void TunerCompBigUI::registerParameterControls()
{
    ComponentUI::registerParameterControls();
    connectPoller(kStrobe, "Freq");
    connectPoller(2, "Tone Pitch");
    connectPoller(104, "Fork");
    connectPoller(23, "Drop");
    connectPoller(21, "Reference");
    connectPoller(105, "Silent Mode");
    connectPoller(16, "Strobe On");
    connectPoller(12, "Cents On");
    m_pStrobe = TunerCompMidUI::setUpStrobe(*this, kStrobe, kNamingMenu);
    // Without a strobe the indicators and the cents label stay unconnected, but the panel still
    // works and hides the indicators below.
    if (m_pStrobe != nullptr) {
        m_pStrobe->setSharpIndicator(getControl(kSharp));
        m_pStrobe->setFlatIndicator(getControl(kFlat));
        m_pStrobe->setCentsLabel(dynamic_cast<QZ::XGL::LabelControl*>(getControl(kCentsLabel)));
    }
    // These start hidden, so the panel gives no verdict on the pitch at first.
    show(kSharp, false);
    show(kFlat, false);
    show(kInTune, false);
}

void TunerCompBigUI::doTuneStep(int step) { QZ::VANE::GUI::TunerToneStep::step(getComponent(), step); }

bool TunerCompBigUI::onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data)
{
    switch (controlID) {
    case kNamingMenu:
        TunerCompMidUI::chooseNaming(*this, m_pStrobe, kNamingMenu);
        return true;
    case kHide:
        TunerCompSmallUI::switchTunerVisibility(*this);
        return true;
    case kToneUp:
        doTuneStep(+1);
        return true;
    case kToneDown:
        doTuneStep(-1);
        return true;
    default:
        // Any control not handled above is left to the base class, whose answer is returned.
        return ComponentUI::onEventControlData(controlID, data);
    }
}

bool TunerCompBigUI::fillContextMenu(QZ::XGL::PopupMenuControl& menu, const QZ::GP::Point& point)
{
    // The base fills the menu first; if it declines, no hide entry is added either.
    if (!ComponentUI::fillContextMenu(menu, point))
        return false;
    QZ::VANE::GUI::ToolPanelMenus::appendHide(menu, {0});
    return true;
}

bool TunerCompBigUI::onContextMenuCommand(const std::list<int>& path, const QZ::XGL::PopupMenuControl& menu)
{
    // Tested before the base sees the command, because the entry was added by this class. It does
    // the same as the kHide button.
    if (QZ::VANE::GUI::ToolPanelMenus::isHide(path, menu)) {
        TunerCompSmallUI::switchTunerVisibility(*this);
        return true;
    }
    return ComponentUI::onContextMenuCommand(path, menu);
}

} // namespace QZ::VANE::COMP
