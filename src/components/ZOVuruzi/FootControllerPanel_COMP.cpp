/*
 * Connects the mouse and the panel controls of a foot controller to the controller's events and
 * assignments. A changed control is matched against the derived panel's list and played as an
 * event, while a right click looks for the listed control under the pointer and opens its
 * assignment menu. Invalidation only marks the assignment rows dirty; refreshAssignments, which
 * the derived panel has to call, does the update.
 */
#include "src/components/ZOVuruzi/FootControllerPanel_COMP.h"

#include "src/components/ZOVuruzi/FootControllerAssignment_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/UIDatabaseKV_DB.h"
#include "src/gui/Bars/BarHost_GUI.h"
#include "src/gui/Controls/VaneSelectorControl_GUI.h"
#include "src/gui/Controls/VaneSwitchControl_GUI.h"
#include "src/gui/Tools/ToolPanelLinks_GUI.h"
#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Controls/SelectorControl_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"

namespace QZ::VANE::COMP {

namespace {
constexpr uint32_t kFootRightButton = 2;
constexpr uint32_t kFootRelease = 2;
} // namespace

bool FootControllerPanel::init()
{
    // The base initialisation comes first, since the loop below looks up the panel's controls.
    const bool done = ComponentUI::init();
    // The panel's own right click opens the assignment menu, not the
    // parameter's real-time control menu.
    for (const PlayedControl& played : getPlayedControls()) {
        QZ::XGL::Control* control = getControl(played.controlID);
        if (auto* button = dynamic_cast<QZ::VANE::GUI::VaneSwitchControl*>(control))
            button->setIsRemoteTarget(false);
        else if (auto* knob = dynamic_cast<QZ::VANE::GUI::VaneSelectorControl*>(control)) {
            knob->setIsRemoteTarget(false);
            knob->setHintEnabled(false);
        }
    }
    // Marks the rows dirty, so that the first refresh fills them.
    invalidate(0);
    return done;
}

void FootControllerPanel::invalidate(uint32_t aspects)
{
    // Any invalidation, whatever its aspects, makes the rows dirty, because an assignment may have
    // changed with it.
    m_bAssignmentsDirty = true;
    ComponentUI::invalidate(aspects);
}

void FootControllerPanel::refreshAssignments()
{
    if (!m_bAssignmentsDirty)
        return;
    // Cleared before the update, so an invalidation raised during the update stays pending for the
    // next refresh.
    m_bAssignmentsDirty = false;
    updateAssignmentDisplays();
}

bool FootControllerPanel::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    if (event == QZ::UIA::eEvtMouseButton && data != nullptr) {
        const auto& button = *static_cast<const QZ::UIA::MouseButtonEventData*>(data);
        // Everything but the release of the right button counts, so the menu opens on the press.
        if (button.button == kFootRightButton && button.action != kFootRelease) {
            // The first control that opens a menu ends the search; if none does, the base class
            // gets the event.
            for (const PlayedControl& played : getPlayedControls())
                if (doTargetMenu(played.number, played.controlID, QZ::GP::Point(button.x, button.y)))
                    return true;
        }
    }
    return ComponentUI::onEvent(event, data);
}

bool FootControllerPanel::doTargetMenu(int number, unsigned controlID, QZ::GP::Point where)
{
    const QZ::XGL::Control* control = getControl(controlID);
    if (control == nullptr)
        return false;
    const QZ::GP::Rect& r = control->getPosition();
    // The left and top edges belong to the control, the right and bottom ones do not, so two
    // adjoining controls never both claim a point. An empty rectangle is never hit.
    if (r.x1 >= r.x2 || r.y1 >= r.y2 || where.x < r.x1 || where.x >= r.x2 || where.y < r.y1 || where.y >= r.y2)
        return false;
    QZ::VANE::DB::Database* database = getDatabasePtr();
    QZ::VANE::DB::RealTimeControlDB* control2 = database != nullptr ? database->getRealTimeControlDB() : nullptr;
    QZ::VANE::DB::UIDatabaseKV* ui = getUIDatabaseKV();
    if (control2 == nullptr || ui == nullptr)
        return false;
    const QZ::VANE::AUDIO::Event::RealEventFingerprint real = fingerprintOf(number);
    if (FootControllerAssignment::of(control2->getRemoteControlDB(), real).presetOrBank)
        return false;
    // Converted only after the hit test, which compares panel coordinates.
    translatePointToWindow(where);
    // The callback holds its own weak pointer, so it can test whether the panel still exists
    // without touching the panel.
    return ui->doTargetMenu(where, real,
                            [this, alive = std::weak_ptr<char>(m_pAlive)](QZ::VANE::COMP::ParameterBase*) {
                                if (!alive.expired())
                                    invalidate(0);
                            });
}

bool FootControllerPanel::onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data)
{
    if (controlID == kPreferences) {
        QZ::VANE::GUI::ToolPanelLinks::showPreferences(getDatabasePtr(), kControllerPage);
        return true;
    }
    if (controlID == kSwitchForm) {
        // The form is toggled only if a bar host is found; the base class handles the event in
        // either case.
        if (QZ::VANE::GUI::BarHost* host = QZ::VANE::GUI::ToolPanelLinks::barHost(getDatabasePtr()))
            host->switchStompdeskVisibility();
        return ComponentUI::onEventControlData(controlID, data);
    }
    for (const PlayedControl& played : getPlayedControls()) {
        if (played.controlID != controlID)
            continue;
        const QZ::XGL::Control* control = getControl(controlID);
        // Stays 0 if the control is neither a selector nor a switch. A selector passes its value
        // on, a switch gives exactly 0 or 1.
        float value = 0.0f;
        if (const auto* knob = dynamic_cast<const QZ::XGL::SelectorControl*>(control))
            value = knob->getValue();
        else if (const auto* button = dynamic_cast<const QZ::XGL::SwitchControl*>(control))
            value = button->getValue() != 0 ? 1.0f : 0.0f;
        play(played.number, value);
        return true;
    }
    return ComponentUI::onEventControlData(controlID, data);
}

} // namespace QZ::VANE::COMP
