/*
 * Filters the native input of a plug-in view before the shared window code sees it. Each handler
 * settles the cases that belong to the host or need plug-in treatment and passes the others to
 * WindowImplBase; false leaves the event unhandled. Mouse positions are shifted by the stored
 * offset and origin.
 */
#include "uia/src/Services/WindowImplPlugin_UIA.h"

#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/KeyTables_UIA.h"
#include "uia/src/Services/NativeEvent_UIA.h"

namespace QZ::UIA::DETAIL {

GP::Point WindowImplPlugin::getEventPoint(const NativeEvent& event) const
{
    // With a view position of 10, an origin of -30 and a mouse offset of 5, x becomes 10 + 30 + 5
    // = 45.
    return GP::Point(event.position.x - m_windowOrigin.x + m_mouseOffset.x,
                     event.position.y - m_windowOrigin.y + m_mouseOffset.y);
}

bool WindowImplPlugin::handleMouseEvent(const NativeEvent& event)
{
    // Moves and releases skip the area test, so they reach the base even from outside the area.
    if (event.kind == NativeEvent::eMouseDown || event.kind == NativeEvent::eMouseWheel) {
        GP::Rect area;
        getRect(area, true);
        const int32_t x = event.screenPosition.x + m_mouseOffset.x;
        const int32_t y = event.screenPosition.y + m_mouseOffset.y;
        if (area.isEmpty() || !area.contains(x, y))
            return false; // the host's
    }
    return WindowImplBase::handleMouseEvent(event);
}

bool WindowImplPlugin::handleWindowEvent(const NativeEvent& event)
{
    if (event.kind == NativeEvent::eCloseRequest)
        return false; // the host closes its window
    return WindowImplBase::handleWindowEvent(event);
}

bool WindowImplPlugin::handleKeyboardEvent(const NativeEvent& event)
{
    // The window gets the key first; a shortcut is looked up only for a key it left unhandled.
    if (WindowImplBase::handleKeyboardEvent(event))
        return true;
    if (event.kind != NativeEvent::eKeyDown)
        return false;
    uint32_t positionKey = KeyTables::kNoKey;
    const uint32_t key = getKeyValues(event, positionKey);
    Application* app = Application::getApplication();
    if (key == KeyTables::kNoKey || !app)
        return false;
    const int32_t command = app->findAccelerator(key & kAcceleratorKeyMask);
    if (command <= 0)
        return false;
    CommandExecuteEventData data{uint32_t(command)};
    // The last argument lets the application take the command when the window does not.
    return sendEvent(eEvtCommand, &data, true);
}

} // namespace QZ::UIA::DETAIL
