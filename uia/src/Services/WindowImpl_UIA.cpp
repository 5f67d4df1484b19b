/*
 * Supplies the parts of window handling that need no platform code. Position and size calls are
 * reduced to getRect() and setRect(), so a platform part has to implement only those two. The
 * ideal size is asked of the window object by an event. sendEvent() decides who sees an event: a
 * running drag, the window object, then the application.
 */
#include "uia/src/Services/WindowImpl_UIA.h"

#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"
#include "gp/src/Common/Region_GP.h"
#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/WindowBase_UIA.h"

namespace QZ::UIA::DETAIL {

namespace {

constexpr uint32_t kEscapeKey = 1;

bool isMouseEvent(uint32_t event)
{
    return event >= 1000 && event <= 1099;
}

bool isKeyOrCommandEvent(uint32_t event)
{
    return event >= 1100 && event <= 1299;
}

} // namespace

void WindowImpl::idealSize()
{
    if (!isNormalSize())
        return;
    IdealSizeEventData ideal;
    // Without an answer the size stays as it is; the defaults in the event data are not applied.
    if (m_owner.sendEvent(eEvtIdealSize, &ideal))
        setSize(GP::Point(ideal.width, ideal.height), true);
}

bool WindowImpl::isIdealSize()
{
    if (!isNormalSize())
        return false;
    IdealSizeEventData ideal;
    // A window that does not answer has no other size to prefer, so its present one counts as
    // ideal.
    if (!m_owner.sendEvent(eEvtIdealSize, &ideal))
        return true;
    return getSize(true) == GP::Point(ideal.width, ideal.height);
}

void WindowImpl::invalidateRegion(const GP::Region& region)
{
    for (const GP::Rect& r : region)
        invalidateRect(r);
}

GP::Point WindowImpl::getPosition(bool client)
{
    GP::Rect r;
    getRect(r, client);
    return GP::Point(r.x1, r.y1);
}

void WindowImpl::setPosition(const GP::Point& position, bool client)
{
    GP::Rect r;
    getRect(r, client);
    setRect(GP::Rect(position.x, position.y, position.x + r.getWidth(), position.y + r.getHeight()), client);
}

GP::Point WindowImpl::getSize(bool client)
{
    GP::Rect r;
    getRect(r, client);
    return GP::Point(r.getWidth(), r.getHeight());
}

void WindowImpl::setSize(const GP::Point& size, bool client)
{
    GP::Rect r;
    getRect(r, client);
    // The top-left corner stays fixed and the right and bottom edges move.
    setRect(GP::Rect(r.x1, r.y1, r.x1 + size.x, r.y1 + size.y), client);
}

bool WindowImpl::sendEvent(uint32_t event, EventData* data, bool toApplication)
{
    if (DragDropManager::s_bInProgress) {
        // A mouse event the drag does not take goes on to the window as usual.
        if (isMouseEvent(event) && DragDropManager::handleDragEvent(&m_owner, event, data))
            return true;
        if (isKeyOrCommandEvent(event)) {
            // Only the low 16 bits are compared, so Escape ends the drag whatever the higher bits
            // of the key hold.
            if (event == eEvtKeyDown && data && (static_cast<KeyDownEventData*>(data)->key & 0xFFFF) == kEscapeKey) {
                DragDropManager::endDragProcess();
                return true;
            }
            // True tells the caller the event was handled although no one received it. While a
            // drop is being processed, keys and commands pass on to the window.
            if (!DragDropManager::s_bInDropProcessing)
                return true; // held back while the drag runs
        }
    }
    if (m_owner.sendEvent(event, data))
        return true;
    Application* app = toApplication ? Application::getApplication() : nullptr;
    return app && app->sendEvent(event, data);
}

} // namespace QZ::UIA::DETAIL
