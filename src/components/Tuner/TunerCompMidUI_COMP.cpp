/*
 * Wires the mid panel to the tuner component and its strobe. registerParameterControls attaches
 * the pollers and then fills m_pStrobe through setUpStrobe; a later choice in the naming menu goes
 * through chooseNaming to the component and the strobe, so both hold the same mode. Hiding, by
 * button or by context menu, is passed to TunerCompSmallUI::switchTunerVisibility. Events and
 * commands that are not handled here go on to ComponentUI.
 */
#include "src/components/Tuner/TunerCompMidUI_COMP.h"

#include "src/components/Tuner/TunerCompSmallUI_COMP.h"
#include "src/components/Tuner/TunerComponent_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/gui/Tools/ToolPanelLinks_GUI.h"
#include "src/gui/Tools/ToolPanelMenus_GUI.h"
#include "src/gui/Tuner/TunerStrobe_GUI.h"
#include "xgl/src/Controls/ButtonMenuControl_XGL.h"
#include "xgl/src/Controls/LabelControl_XGL.h"

namespace QZ::VANE::COMP {

// Returns null if strobeID is not a TunerStrobe; the menu is still set up in that case. Without a
// tuner component the mode falls back to 0.
QZ::VANE::GUI::TunerStrobe* TunerCompMidUI::setUpStrobe(ComponentUI& panel, unsigned strobeID, unsigned menuID)
{
    auto* strobe = dynamic_cast<QZ::VANE::GUI::TunerStrobe*>(panel.getControl(strobeID));
    auto* tuner = dynamic_cast<TunerComponent*>(panel.getComponent());
    const int mode = tuner != nullptr ? tuner->getNamingMode() : 0;
    if (strobe != nullptr) {
        strobe->setPanel(&panel);
        // The label is looked up under this class's kNoteLabel (1) for every caller, so a panel
        // that shares this helper needs its note label at that ID.
        strobe->setNoteLabel(dynamic_cast<QZ::XGL::LabelControl*>(panel.getControl(kNoteLabel)));
        strobe->setMode(mode);
    }
    if (auto* menu = dynamic_cast<QZ::XGL::ButtonMenuControl*>(panel.getControl(menuID))) {
        menu->setUseMenuItemAsCaption(true);
        // A negative mode is raised to 0 first, since the cast would turn -1 into 4294967295.
        menu->setIndex(uint32_t(mode < 0 ? 0 : mode));
    }
    return strobe;
}

// A missing menu changes nothing. The component and the strobe are checked separately, so either
// is updated without the other.
void TunerCompMidUI::chooseNaming(ComponentUI& panel, QZ::VANE::GUI::TunerStrobe* strobe, unsigned menuID)
{
    const auto* menu = dynamic_cast<QZ::XGL::ButtonMenuControl*>(panel.getControl(menuID));
    if (menu == nullptr)
        return;
    const int mode = int(menu->getValue());
    // Stored in the component, not a parameter: no undo record.
    if (auto* tuner = dynamic_cast<TunerComponent*>(panel.getComponent()))
        tuner->setNamingMode(mode);
    if (strobe != nullptr)
        strobe->setMode(mode);
}

bool TunerCompMidUI::init()
{
    const bool done = ComponentUI::init();
    QZ::VANE::GUI::ToolPanelLinks::setHint(*this, kHide, "Hide Tuner");
    return done;
}

void TunerCompMidUI::registerParameterControls()
{
    ComponentUI::registerParameterControls();
    connectPoller(kStrobe, "Freq");
    connectPoller(105, "Silent Mode");
    connectPoller(6, "Strobe On");
    connectPoller(11, "Cents On");
    // Until this runs m_pStrobe is null, which chooseNaming accepts.
    m_pStrobe = setUpStrobe(*this, kStrobe, kNamingMenu);
}

bool TunerCompMidUI::onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data)
{
    if (controlID == kNamingMenu) {
        chooseNaming(*this, m_pStrobe, kNamingMenu);
        return true;
    }
    if (controlID == kHide) {
        TunerCompSmallUI::switchTunerVisibility(*this);
        return true;
    }
    return ComponentUI::onEventControlData(controlID, data);
}

bool TunerCompMidUI::fillContextMenu(QZ::XGL::PopupMenuControl& menu, const QZ::GP::Point& point)
{
    if (!ComponentUI::fillContextMenu(menu, point))
        return false;
    QZ::VANE::GUI::ToolPanelMenus::appendHide(menu, {0});
    return true;
}

bool TunerCompMidUI::onContextMenuCommand(const std::list<int>& path, const QZ::XGL::PopupMenuControl& menu)
{
    if (QZ::VANE::GUI::ToolPanelMenus::isHide(path, menu)) {
        TunerCompSmallUI::switchTunerVisibility(*this);
        return true;
    }
    return ComponentUI::onContextMenuCommand(path, menu);
}

} // namespace QZ::VANE::COMP
