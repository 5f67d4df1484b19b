/*
 * Turns mouse events on the divider into positions for the controller page. onEvent sorts them: a
 * press of the bar's button captures the mouse and records the grab point, moves with the button
 * held pass the bar's new top to setResizeBarPosition, and a release ends the drag.
 */
#include "src/gui/Preferences/VaneResizeBar2_GUI.h"

#include "src/gui/Preferences/ControllerPreferences_GUI.h"
#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/CursorManager_UIA.h"

namespace QZ::VANE::GUI {

namespace {
constexpr uint32_t kBarPress = 1;

bool inside(const QZ::GP::Rect& r, const QZ::GP::Point& p)
{
    // Right and bottom edges lie outside, and an empty rectangle contains nothing: a bar from y1
    // 100 to y2 108 covers 100 to 107.
    return r.x1 < r.x2 && r.y1 < r.y2 && r.x1 <= p.x && p.x < r.x2 && r.y1 <= p.y && p.y < r.y2;
}
} // namespace

VaneResizeBar2::~VaneResizeBar2() = default;

ControllerPreferences* VaneResizeBar2::getPreferencesForm() const
{
    return dynamic_cast<ControllerPreferences*>(getForm());
}

uint32_t VaneResizeBar2::getHeldButtons() const { return QZ::UIA::Application::getSyncMouseButtons(); }

bool VaneResizeBar2::onMouseDown(const QZ::UIA::MouseButtonEventData& press)
{
    if (press.button != getResizeBarButton())
        return false;
    // Keeps the bar from jumping to the pointer: with its top at 200 and a press at 205 the offset
    // is 5, so a drag to 305 puts the top at 300.
    m_iGrabX = press.x - getPosition().x1;
    m_iGrabY = press.y - getPosition().y1;
    setMouseCapture();
    m_bDragging = true;
    return true;
}

bool VaneResizeBar2::onMouseMove(const QZ::GP::Point& point)
{
    const auto cursor = inside(getPosition(), point) ? QZ::UIA::CursorManager::eResizeVertical
                                                     : QZ::UIA::CursorManager::eArrow;
    QZ::XGL::Control::setCursor(QZ::UIA::CursorManager::s_hStdCursors[cursor]);
    return true;
}

bool VaneResizeBar2::onMouseDrag(const QZ::GP::Point& point)
{
    // A button already held when the pointer reaches the bar moves nothing; a drag starts only
    // with a press accepted by onMouseDown.
    if (!m_bDragging)
        return false;
    onMouseMove(point);
    if (ControllerPreferences* page = getPreferencesForm())
        page->setResizeBarPosition(point.y - m_iGrabY);
    return true;
}

bool VaneResizeBar2::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    // The base class sees each event first, but its answer counts only for events not treated
    // below.
    const bool handled = QZ::XGL::SubFormControl::onEvent(event, data);
    if (event == QZ::UIA::eEvtMouseButton && data != nullptr) {
        const auto& button = *static_cast<const QZ::UIA::MouseButtonEventData*>(data);
        if (button.action == kBarPress)
            return onMouseDown(button);
        releaseMouseCapture();
        m_bDragging = false;
        return true;
    }
    if (event == QZ::UIA::eEvtMouseMove && data != nullptr) {
        const auto& move = *static_cast<const QZ::UIA::MouseMoveEventData*>(data);
        const QZ::GP::Point point(move.x, move.y);
        return (getHeldButtons() & 1) != 0 ? onMouseDrag(point) : onMouseMove(point);
    }
    return handled;
}

} // namespace QZ::VANE::GUI
