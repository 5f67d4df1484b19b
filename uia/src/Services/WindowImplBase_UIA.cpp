/*
 * Implements what window and dialog parts share between a native window and its WindowBase object.
 * Native events enter through onNativeEvent, are sorted by kind, turned into event records and
 * sent to the handlers. Invalidated areas gather in m_pending and are painted together from a
 * timer. A handler may destroy the window while it runs, so disposal gives up the native window at
 * once but deletion waits until the call depth is back to zero.
 */
#include "uia/src/Services/WindowImplBase_UIA.h"

#include "gp/src/Common/StringHelpers_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "platform/files/FileSystemPosix.h"
#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Events/DragDropData_UIA.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Events/FourCC_UIA.h"
#include "uia/src/Services/DeviceContext_UIA.h"
#include "uia/src/Services/DialogImpl_UIA.h"
#include "uia/src/Services/HMenu_UIA.h"
#include "uia/src/Services/KeyTables_UIA.h"
#include "uia/src/Services/Keys_UIA.h"
#include "uia/src/Services/NativeEvent_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Services/WindowBase_UIA.h"
#include "uia/src/Services/WindowSystem_UIA.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace QZ::UIA::DETAIL {

namespace {

constexpr uint32_t kQuitCommandId = fourCC("quit");
constexpr uint32_t kZoomCommandId = fourCC("zoom");
// Without a window manager's title bar, this much of the window's top must
// stay on the screen to be reached.
constexpr int32_t kFallbackTitleBand = 20;

// Raises a part's call depth for a scope.
template <class TPart>
class tCallScope {
public:
    // The raised depth stops deleteObjectIfRequested from deleting a part that still has a call on
    // the stack. The scope must end before that function is called, which is why callers put it in
    // a block of its own.
    explicit tCallScope(TPart& part) : m_part(part) { m_part.enterCall(); }
    ~tCallScope() { m_part.leaveCall(); }
    tCallScope(const tCallScope&) = delete;
    tCallScope& operator=(const tCallScope&) = delete;

private:
    TPart& m_part;
};

// A client area of (100, 100, 300, 200) with extents of 1 at the sides and bottom and 20 at the
// top gives the frame (99, 80, 301, 201). clientInside is the exact inverse.
GP::Rect frameAround(const GP::Rect& client, const NativeWindow::tFrameExtents& e)
{
    return {client.x1 - e.left, client.y1 - e.top, client.x2 + e.right, client.y2 + e.bottom};
}

GP::Rect clientInside(const GP::Rect& frame, const NativeWindow::tFrameExtents& e)
{
    return {frame.x1 + e.left, frame.y1 + e.top, frame.x2 - e.right, frame.y2 - e.bottom};
}

// The files among dragged paths: folders and what is not there are left
// out, every file gets its type.
void collectDraggedFiles(const std::vector<std::string>& paths, GP::FileNameColl* out, bool& any)
{
    any = false;
    for (const std::string& path : paths) {
        GP::FileObjectPosix object;
        if (!object.lookUp(path) || object.isDirectory() || !object.isNameable())
            continue;
        any = true;
        // Without an output list the caller only asks whether there is a file at all, so the first
        // one settles it.
        if (!out)
            return;
        GP::FileName name;
        if (!name.setFullFromSystemObject(path, &object, false))
            continue;
        GP::FileTypeManager::determineType(name);
        out->push_back(name);
    }
}

} // namespace

template <class TImpl>
WindowImplBase<TImpl>::WindowImplBase(WindowBase& owner) : TImpl(owner)
{
    // From here on the owner forwards to this part, until platformWindowDisposed clears the
    // pointer.
    owner.setImpl(this);
}

template <class TImpl>
WindowImplBase<TImpl>::~WindowImplBase()
{
    // The timer's callback holds a bare this pointer, so it must be removed before the part goes.
    cancelPaint();
    if (m_pSystem)
        m_pSystem->unregisterPart(*this);
}

// --- Adoption and disposal -------------------------------------------------

template <class TImpl>
void WindowImplBase<TImpl>::adopt(std::unique_ptr<NativeWindow> native, bool receiveEvents)
{
    m_pNative = std::move(native);
    if (!m_pNative)
        return;
    if (receiveEvents)
        m_pNative->setListener(this);
    m_pDC = std::make_unique<DeviceContext>(0, 0);
    // A part that adopts another native window later is already registered and must not be entered
    // twice.
    if (!m_pSystem) {
        m_pSystem = WindowSystem::get();
        if (m_pSystem)
            m_pSystem->registerPart(*this);
    }
}

template <class TImpl>
void WindowImplBase<TImpl>::dispose()
{
    m_pNative.reset();
}

template <class TImpl>
void WindowImplBase<TImpl>::platformWindowDisposed()
{
    cancelPaint();
    // The owner may have been given another part meanwhile; that one must not be cut off.
    if (this->m_owner.getImpl() == this)
        this->m_owner.setImpl(nullptr);
    // The flag is shared by all windows, so it is cleared only if this part held the capture.
    if (m_bCaptured && WindowBase::s_bMouseCaptured)
        WindowBase::s_bMouseCaptured = false;
    m_bCaptured = false;
    m_bDragInstalled = false;
    dispose();
    if (m_pDC) {
        m_pDC->detachOSHandle();
        m_pDC.reset();
    }
    m_pending.clear();
    m_bDisposed = true;
    if (m_pSystem) {
        // With the pointer cleared below, the destructor does not unregister a second time.
        m_pSystem->unregisterPart(*this);
        m_pSystem = nullptr;
    }
}

template <class TImpl>
void WindowImplBase<TImpl>::disposeNow()
{
    if (m_bDisposed)
        return;
    {
        tCallScope<WindowImplBase> scope(*this);
        // Handlers hear of the end while the owner still has its part and the native window still
        // exists, so they can ask for its position or state. Only then is everything given up.
        this->sendEvent(eEvtWindowDestroyed, nullptr, false);
        platformWindowDisposed();
    }
    deleteObjectIfRequested(this);
}

// Deletes a disposed part once no call on it is running, and before it the window object if that
// was requested. The owner's destructor then finds m_pImpl already null and does not call back
// into this part. After this returns the part may be gone, so callers must not touch members.
template <class TImpl>
void WindowImplBase<TImpl>::deleteObjectIfRequested(WindowImplBase* part)
{
    if (!part->m_bDisposed || part->getCallDepth() > 0)
        return;
    if (part->m_bDeleteWindowObject)
        delete &part->m_owner;
    delete part;
}

template <class TImpl>
void WindowImplBase<TImpl>::abandon(WindowImplBase* part)
{
    // An abandoned part goes without a destroyed event, and the window object stays with its
    // caller.
    part->m_bDeleteWindowObject = false;
    part->platformWindowDisposed();
    deleteObjectIfRequested(part);
}

template <class TImpl>
void WindowImplBase<TImpl>::disposeByPlatform()
{
    disposeNow();
}

template <class TImpl>
void WindowImplBase<TImpl>::ownerGone()
{
    if (isFloating())
        disposeNow();
}

template <class TImpl>
void WindowImplBase<TImpl>::closeByPlatform()
{
    if (m_pNative)
        onNativeEvent(*m_pNative, NativeEvent(NativeEvent::eCloseRequest));
}

// --- Events ----------------------------------------------------------------

template <class TImpl>
bool WindowImplBase<TImpl>::onNativeEvent(NativeWindow& from, const NativeEvent& event)
{
    // Held in a local because the part itself may be deleted before the return.
    bool handled = false;
    {
        tCallScope<WindowImplBase> scope(*this);
        handled = handleEvent(from, event);
    }
    deleteObjectIfRequested(this);
    return handled;
}

template <class TImpl>
bool WindowImplBase<TImpl>::handleEvent(NativeWindow&, const NativeEvent& event)
{
    // The comparison relies on the input kinds being declared up to eKeyUp. Later kinds still pass
    // while a dialog is open, so the blocked window goes on handling exposure, resizing and
    // destruction.
    if (m_pSystem && m_pSystem->isBlockedByModal(*this) && event.kind <= NativeEvent::eKeyUp)
        return false; // a modal dialog holds the input
    switch (event.kind) {
    case NativeEvent::eMouseDown:
    case NativeEvent::eMouseUp:
    case NativeEvent::eMouseMoved:
    case NativeEvent::eMouseDragged:
    case NativeEvent::eMouseWheel:
        return handleMouseEvent(event);
    case NativeEvent::eKeyDown:
    case NativeEvent::eKeyRepeat:
    case NativeEvent::eKeyUp:
        return handleKeyboardEvent(event);
    case NativeEvent::eMenuOpening:
    case NativeEvent::eMenuClosed:
        return handleMenuEvent(event);
    case NativeEvent::eCommandProcess:
    case NativeEvent::eCommandUpdateStatus:
        return handleCommandEvent(event);
    case NativeEvent::eDragEnter:
    case NativeEvent::eDragOver:
    case NativeEvent::eDragLeave:
    case NativeEvent::eDragDrop:
        return handleDragEvent(event);
    default:
        return handleWindowEvent(event);
    }
}

template <class TImpl>
GP::Point WindowImplBase<TImpl>::getEventPoint(const NativeEvent& event) const
{
    return event.position;
}

template <class TImpl>
uint32_t WindowImplBase<TImpl>::getMouseButton(const NativeEvent& event)
{
    switch (event.button) {
    case NativeEvent::eSecondary: return 2;
    case NativeEvent::eThird: return 4;
    // A primary click with Control held counts as the secondary button.
    case NativeEvent::ePrimary: return (event.modifiers & eModControl) ? 2 : 1;
    default: return 1;
    }
}

template <class TImpl>
uint32_t WindowImplBase<TImpl>::getKeyValues(const NativeEvent& event, uint32_t& positionKey)
{
    // This return leaves positionKey as it was, so the caller must set it to kNoKey beforehand.
    if (event.macKey > 255)
        return KeyTables::kNoKey;
    const uint32_t layoutKey = Keys::macOSToUIA(event.macKey, positionKey);
    // kNoKey is passed on bare; with modifier bits mixed in, the callers' comparisons would miss
    // it.
    return layoutKey == KeyTables::kNoKey ? KeyTables::kNoKey : layoutKey | (event.modifiers & eModAll);
}

template <class TImpl>
uint32_t WindowImplBase<TImpl>::countClick(const NativeEvent& event)
{
    // A press continues the series when the same button comes back soon enough and near enough.
    // Both limits are measured from the previous press, not the first, so a long series may drift.
    const bool continues = m_uClickCount > 0 && event.button == m_uLastPressButton &&
                           event.time - m_uLastPressTime <= kMultiClickMs &&
                           std::abs(event.position.x - m_lastPress.x) <= kMultiClickDistance &&
                           std::abs(event.position.y - m_lastPress.y) <= kMultiClickDistance;
    m_uClickCount = continues ? m_uClickCount + 1 : 1;
    m_uLastPressTime = event.time;
    m_uLastPressButton = event.button;
    m_lastPress = event.position;
    return m_uClickCount;
}

template <class TImpl>
bool WindowImplBase<TImpl>::sendMouseButton(const GP::Point& point, const NativeEvent& event, uint32_t action)
{
    MouseButtonEventData data;
    data.x = point.x;
    data.y = point.y;
    data.modifiers = event.modifiers & eModAll;
    data.button = getMouseButton(event);
    // The action is 1 for a press, 2 for a release and 3 for the second press of a pair.
    data.action = action;
    return this->sendEvent(eEvtMouseButton, &data, false);
}

template <class TImpl>
void WindowImplBase<TImpl>::sendMouseMove(const NativeEvent& event)
{
    updateCursor();
    MouseMoveEventData data;
    const GP::Point point = getEventPoint(event);
    data.x = point.x;
    data.y = point.y;
    data.modifiers = event.modifiers & eModAll;
    this->sendEvent(eEvtMouseMove, &data, false);
    // The handler may have chosen another cursor or closed the window; updateCursor copes with
    // both, since it checks for the native window and the call scope keeps the part alive.
    updateCursor();
}

template <class TImpl>
bool WindowImplBase<TImpl>::forwardDrag(const NativeEvent& event)
{
    WindowPart* other = m_pSystem ? m_pSystem->findPartAt(event.screenPosition) : nullptr;
    if (!other) {
        DragDropManager::onDragOutside();
        return true;
    }
    // False makes the caller treat the event as an ordinary move in this window.
    if (other == this || !other->getNative())
        return false;
    NativeEvent moved = event;
    const GP::Rect otherClient = other->getNative()->getClientRect();
    // The position must be relative to the receiving window: screen point (500, 300) over a client
    // area starting at (400, 250) becomes (100, 50).
    moved.position = GP::Point(event.screenPosition.x - otherClient.x1, event.screenPosition.y - otherClient.y1);
    other->onNativeEvent(*other->getNative(), moved);
    return true;
}

template <class TImpl>
bool WindowImplBase<TImpl>::handleMouseEvent(const NativeEvent& event)
{
    switch (event.kind) {
    case NativeEvent::eMouseDown: {
        updateCursor();
        const GP::Point point = getEventPoint(event);
        GP::Rect content;
        getDrawRect(content);
        const bool inContent = content.contains(point.x, point.y);
        // The platform's own handling of a click: the window takes the
        // keyboard.
        if (m_pNative && !m_pNative->hasKeyFocus())
            m_pNative->setKeyFocus(true);
        // Taking the focus can run handlers that close the window; nothing is left to click then.
        if (m_bDisposed)
            return true;
        if (inContent) {
            const uint32_t clicks = countClick(event);
            // Each even press of a series is a double click, so four quick presses send the
            // actions 1, 3, 1, 3.
            sendMouseButton(point, event, (clicks % 2 == 0) ? 3 : 1);
            updateCursor();
        }
        return true;
    }
    case NativeEvent::eMouseUp:
        sendMouseButton(getEventPoint(event), event, 2);
        return false; // the platform sees every release
    case NativeEvent::eMouseMoved:
        if (DragDropManager::isInAppDragProcess())
            return false;
        sendMouseMove(event);
        return false;
    case NativeEvent::eMouseDragged:
        // While the program drags something itself, the pointer may be over another of its
        // windows, which then gets the event instead. Over this window the drag goes on as a
        // normal move.
        if (DragDropManager::isInAppDragProcess() && forwardDrag(event))
            return true;
        sendMouseMove(event);
        return false;
    case NativeEvent::eMouseWheel: {
        MouseWheelEventData data;
        const GP::Point point = getEventPoint(event);
        data.x = point.x;
        data.y = point.y;
        data.modifiers = event.modifiers & eModAll;
        data.delta = event.delta;
        return this->sendEvent(eEvtMouseWheel, &data, false);
    }
    default:
        return false;
    }
}

template <class TImpl>
bool WindowImplBase<TImpl>::handleKeyboardEvent(const NativeEvent& event)
{
    uint32_t positionKey = KeyTables::kNoKey;
    const uint32_t key = getKeyValues(event, positionKey);
    if (event.kind == NativeEvent::eKeyUp) {
        if (key == KeyTables::kNoKey)
            return false;
        KeyEventData data;
        data.key = key;
        data.positionKey = positionKey;
        return this->sendEvent(eEvtKeyUp, &data, true);
    }

    const bool firstPress = event.kind == NativeEvent::eKeyDown;
    bool handled = false;
    // A key goes through three stages: the key-down event, then the accelerator table, then the
    // character event. The first one to handle it ends the chain.
    if (key != KeyTables::kNoKey) {
        KeyDownEventData data;
        data.key = key;
        data.positionKey = positionKey;
        data.firstPress = firstPress;
        handled = this->sendEvent(eEvtKeyDown, &data, true);
        // Repeats skip the accelerators, so holding a key down does not run its command again and
        // again.
        if (!handled && firstPress) {
            Application* app = Application::getApplication();
            const int32_t command = app ? app->findAccelerator(key & kAcceleratorKeyMask) : 0;
            if (command > 0 && uint32_t(command) != kQuitCommandId) {
                CommandExecuteEventData commandData{uint32_t(command)};
                if (this->sendEvent(eEvtCommand, &commandData, false))
                    return true;
            }
        }
    }
    if (handled)
        return true;
    if (event.character == 0)
        return false;
    CharEventData character;
    character.character = char(event.character);
    return this->sendEvent(eEvtChar, &character, true);
}

template <class TImpl>
bool WindowImplBase<TImpl>::handleWindowEvent(const NativeEvent& event)
{
    switch (event.kind) {
    case NativeEvent::eFocusIn:
        updateCursor();
        this->sendEvent(eEvtWindowActivated, nullptr, false);
        // Tested only after the event, because a handler that closes the window sets m_pSystem to
        // null.
        if (m_pSystem)
            m_pSystem->onFocusChanged(*this, true);
        return true;
    case NativeEvent::eFocusOut:
        // Tracking is cancelled before the window is told of its deactivation, so a drag or press
        // in progress ends first.
        this->sendEvent(eEvtCancelTracking, nullptr, false);
        this->sendEvent(eEvtWindowDeactivated, nullptr, false);
        this->sendEvent(eEvtKeyFocusLost, nullptr, false);
        if (m_pSystem)
            m_pSystem->onFocusChanged(*this, false);
        return true;
    case NativeEvent::eResized:
        // The surface may have changed with the size, so its whole area is queued for painting.
        addPending(getSurfaceRect());
        this->sendEvent(eEvtWindowResized, nullptr, false);
        return false;
    case NativeEvent::eExposed:
        addPending(event.area);
        return true;
    case NativeEvent::eDestroyed:
        // This runs inside the scope of onNativeEvent, so the part is only marked here and deleted
        // once that scope has ended.
        disposeNow();
        return false;
    default:
        return false;
    }
}

template <class TImpl>
bool WindowImplBase<TImpl>::handleMenuEvent(const NativeEvent& event)
{
    // Opening a menu ends mouse tracking in all cases, even when the checks below leave the menu
    // alone.
    if (event.kind == NativeEvent::eMenuOpening)
        this->sendEvent(eEvtCancelTracking, nullptr, false);
    if (HMenu::s_guardPopupMenu > 0 || !HMenu::s_bUseAppMenuBar)
        return true;
    if (event.kind == NativeEvent::eMenuClosed) {
        m_bMenuOpeningHandled = false;
        return false;
    }
    HMenu menu(event.menu);
    CommandUpdateEventData data(0xFFFFFFFF, &menu);
    if (!this->sendEvent(eEvtMenuUpdate, &data, true))
        return false;
    // One update event has served the whole menu. Until it closes, handleCommandEvent declines the
    // status queries for its single commands.
    m_bMenuOpeningHandled = true;
    return true;
}

template <class TImpl>
bool WindowImplBase<TImpl>::handleCommandEvent(const NativeEvent& event)
{
    if (!HMenu::s_bUseAppMenuBar || HMenu::s_guardPopupMenu > 0)
        return false;
    if (event.kind == NativeEvent::eCommandUpdateStatus) {
        if (m_bMenuOpeningHandled)
            return false;
        HMenu menu(event.menu);
        CommandUpdateEventData data(event.command, &menu);
        return this->sendEvent(eEvtCommandUpdate, &data, false);
    }
    if (event.command == kQuitCommandId)
        return false; // left to the application
    CommandExecuteEventData data{event.command};
    if (this->sendEvent(eEvtCommand, &data, false))
        return true;
    // Zooming is only the fallback: a handler that takes the command itself prevents it.
    if (event.command == kZoomCommandId) {
        this->idealSize();
        return true;
    }
    return false;
}

template <class TImpl>
bool WindowImplBase<TImpl>::handleDragEvent(const NativeEvent& event)
{
    switch (event.kind) {
    case NativeEvent::eDragEnter: {
        bool any = false;
        // A first pass without a list finds out whether any file is there, so nothing is allocated
        // for a drag of folders.
        collectDraggedFiles(event.paths, nullptr, any);
        if (!any)
            return false;
        auto* files = new DragDropFileNameData;
        collectDraggedFiles(event.paths, &files->m_collFileNames, any);
        DragDropManager::DragProcessDescr descr;
        descr.kind = 0;
        descr.format = DragDropManager::getStandardFormat(DragDropManager::eFileNames);
        descr.data = files;
        // The drag process is told that it owns the files, so they are not deleted here.
        descr.ownsData = true;
        DragDropManager::startDragProcess(descr);
        m_bDragHighlight = false;
        return true;
    }
    case NativeEvent::eDragOver: {
        if (!DragDropManager::s_bInProgress)
            return false;
        const GP::Point point = getEventPoint(event);
        GP::Rect content;
        getDrawRect(content);
        // Over parts of the window outside the content the highlight goes off and the drag is
        // refused, but the process stays alive for when the pointer comes back.
        if (!content.contains(point.x, point.y)) {
            if (m_bDragHighlight && m_pNative)
                m_pNative->showDropHighlight(false);
            m_bDragHighlight = false;
            return false;
        }
        DragDropManager::onDrag(&this->m_owner, point);
        // onDrag leaves the target it found in the event record; a null target means that nobody
        // wants the data.
        const bool accepted = DragDropManager::getEventRecord().target != nullptr;
        if (accepted && !m_bDragHighlight && m_pNative) {
            m_pNative->showDropHighlight(true);
            m_bDragHighlight = true;
        }
        return accepted;
    }
    case NativeEvent::eDragLeave:
        if (!DragDropManager::s_bInProgress)
            return false;
        if (m_bDragHighlight && m_pNative)
            m_pNative->showDropHighlight(false);
        DragDropManager::onFinish(&this->m_owner);
        DragDropManager::endDragProcess();
        return true;
    case NativeEvent::eDragDrop:
        return DragDropManager::s_bInProgress && DragDropManager::onDrop(&this->m_owner);
    default:
        return false;
    }
}

// --- Painting ---------------------------------------------------------------

template <class TImpl>
GP::Rect WindowImplBase<TImpl>::getSurfaceRect()
{
    Picture* surface = m_pNative ? m_pNative->getSurface() : nullptr;
    // Without a surface the rectangle is empty, which makes addPending ignore every request.
    return surface ? GP::Rect(0, 0, surface->getWidth(), surface->getHeight()) : GP::Rect();
}

template <class TImpl>
void WindowImplBase<TImpl>::addPending(const GP::Rect& rect)
{
    // On a surface of 200 by 100, the rectangle (150, 50, 260, 140) is queued as (150, 50, 200,
    // 100).
    const GP::Rect cut = rect.intersection(getSurfaceRect());
    if (cut.isEmpty())
        return;
    GP::Region::add(m_pending, m_pending, GP::Region(cut));
    schedulePaint();
}

template <class TImpl>
void WindowImplBase<TImpl>::schedulePaint()
{
    // At most one timer runs at a time; later invalidations just enlarge m_pending.
    if (m_paintTimer || m_bDisposed)
        return;
    // Painted when the loop has handled what is ready now, so that the
    // invalidations of one round are painted together.
    m_pPaintLoop = &MainLoopPosix::getMain();
    m_paintTimer = m_pPaintLoop->addTimer(0, 0, [this] {
        // Cleared first, because the timer has fired: a paint handler that invalidates again can
        // then schedule the next round.
        m_paintTimer = 0;
        {
            tCallScope<WindowImplBase> scope(*this);
            paintPending();
        }
        deleteObjectIfRequested(this);
    });
}

template <class TImpl>
void WindowImplBase<TImpl>::cancelPaint()
{
    if (m_paintTimer)
        m_pPaintLoop->removeTimer(m_paintTimer);
    m_paintTimer = 0;
}

template <class TImpl>
DeviceContext* WindowImplBase<TImpl>::beginPaint(const GP::Region* area)
{
    Picture* surface = m_pNative ? m_pNative->getSurface() : nullptr;
    // No surface is attached on this path, so a later releaseDC has nothing to present and
    // returns.
    if (!m_pDC || !surface)
        return nullptr;
    m_pDC->setUser(this);
    m_pDC->attachOSHandle(surface);
    m_pDC->markAreaInvalid(area);
    return m_pDC.get();
}

template <class TImpl>
void WindowImplBase<TImpl>::paintPending()
{
    // A hidden window keeps its waiting area instead of losing it.
    if (m_pending.isEmpty() || !m_pNative || !m_pNative->isShown())
        return;
    // Cut again, since the surface may have shrunk after the area was queued.
    GP::Region::intersect(m_paintArea, m_pending, GP::Region(getSurfaceRect()));
    // Emptied before the event is sent, so that what the handler invalidates while painting is
    // kept for the next round.
    m_pending.clear();
    if (m_paintArea.isEmpty())
        return;
    DeviceContext* dc = beginPaint(&m_paintArea);
    if (!dc)
        return;
    WindowBase::PaintEventData data(dc);
    this->sendEvent(eEvtPaint, &data, false);
    // If the handler closed the window, m_pDC is already null and this does nothing; the dangling
    // argument is never used.
    releaseDC(dc);
}

template <class TImpl>
void WindowImplBase<TImpl>::presentArea(const GP::Region* area)
{
    if (!m_pNative)
        return;
    if (!area) {
        const GP::Rect whole = getSurfaceRect();
        m_pNative->present(&whole, 1);
        return;
    }
    // A region without a head holds either nothing or a single rectangle, hence 0 or 1.
    const int32_t count = area->getHead() ? area->getCount() : (area->isEmpty() ? 0 : 1);
    // Past the limit one bounding rectangle is presented, which may include areas that were not
    // painted.
    if (count > kMaxPresentRects) {
        m_pNative->present(&area->getBounds(), 1);
        return;
    }
    std::vector<GP::Rect> rects(area->begin(), area->end());
    m_pNative->present(rects.data(), rects.size());
}

template <class TImpl>
DeviceContext* WindowImplBase<TImpl>::getDC()
{
    return beginPaint(nullptr);
}

template <class TImpl>
void WindowImplBase<TImpl>::releaseDC(DeviceContext*)
{
    if (!m_pDC || !m_pDC->getSurface())
        return;
    // The area must be read before the surface is detached. m_paintArea is cleared last, because
    // beginPaint passed its address to the device context.
    presentArea(m_pDC->getInvalidArea());
    m_pDC->detachOSHandle();
    m_pDC->setUser(nullptr);
    m_paintArea.clear();
}

template <class TImpl>
void WindowImplBase<TImpl>::invalidate()
{
    addPending(getSurfaceRect());
}

template <class TImpl>
void WindowImplBase<TImpl>::invalidateRect(const GP::Rect& rect)
{
    addPending(rect);
}

template <class TImpl>
void WindowImplBase<TImpl>::update()
{
    // The pending timer would only repeat this work. Whatever remains afterwards, from a hidden
    // window or from the paint handler itself, gets a new one.
    cancelPaint();
    paintPending();
    if (!m_pending.isEmpty())
        schedulePaint();
}

template <class TImpl>
void WindowImplBase<TImpl>::getUpdateRect(GP::Rect& rect)
{
    rect = m_pending.isEmpty() ? GP::Rect() : m_pending.getBounds();
}

// --- Geometry ---------------------------------------------------------------

template <class TImpl>
void WindowImplBase<TImpl>::getRect(GP::Rect& rect, bool client)
{
    NativeWindow* window = getFrameWindow();
    if (!window) {
        rect = GP::Rect();
        return;
    }
    rect = window->getClientRect();
    if (!client)
        rect = frameAround(rect, window->getFrameExtents());
}

template <class TImpl>
void WindowImplBase<TImpl>::applyRect(const GP::Rect& rect, bool client)
{
    // The native window takes client rectangles only, so a frame rectangle is first reduced by the
    // frame's extents.
    if (NativeWindow* window = getFrameWindow())
        window->setClientRect(client ? rect : clientInside(rect, window->getFrameExtents()));
}

template <class TImpl>
void WindowImplBase<TImpl>::setRect(const GP::Rect& rect, bool client)
{
    applyRect(rect, client);
    constrainTitleBar();
}

template <class TImpl>
void WindowImplBase<TImpl>::setSize(const GP::Point& size, bool client)
{
    GP::Rect rect;
    WindowImplBase::getRect(rect, client);
    // The top left corner stays: at (50, 60) a size of (300, 200) gives (50, 60, 350, 260). Unlike
    // setRect this does not pull the title bar back onto the screen.
    applyRect(GP::Rect(rect.x1, rect.y1, rect.x1 + size.x, rect.y1 + size.y), client);
}

template <class TImpl>
void WindowImplBase<TImpl>::constrainTitleBar()
{
    NativeWindow* window = getFrameWindow();
    if (!window || !m_pSystem)
        return;
    const NativeWindow::tFrameExtents extents = window->getFrameExtents();
    const GP::Rect frame = frameAround(window->getClientRect(), extents);
    // Vertically only the title band has to fit, so a window may hang over the bottom edge. On a
    // screen ending at 1000, a frame starting at 990 with a band of 20 moves up by 10.
    const int32_t band = extents.top > 0 ? extents.top : std::min(kFallbackTitleBand, frame.getHeight());
    const GP::Rect screen = m_pSystem->getScreenRect();
    const int32_t dx = shiftIntoRange(frame.x1, frame.x2, screen.x1, screen.x2);
    const int32_t dy = shiftIntoRange(frame.y1, frame.y1 + band, screen.y1, screen.y2);
    if (dx == 0 && dy == 0)
        return;
    GP::Rect moved = frame;
    moved.moveBy(dx, dy);
    // Goes through applyRect, as setRect would call this method again.
    applyRect(moved, false);
}

template <class TImpl>
int32_t WindowImplBase<TImpl>::shiftIntoRange(int32_t start, int32_t end, int32_t low, int32_t high)
{
    int32_t shift = 0;
    if (end > high)
        shift = high - end;
    // The low edge wins when the span is too long. For 0 to 1200 in a range of 0 to 1000 the first
    // step gives -200, and this one sets it back to 0.
    if (start + shift < low)
        shift = low - start;
    return shift;
}

template <class TImpl>
void WindowImplBase<TImpl>::toScreen(GP::Point& point)
{
    const GP::Point origin = this->getPosition(true);
    point.x += origin.x;
    point.y += origin.y;
}

template <class TImpl>
void WindowImplBase<TImpl>::toScreen(GP::Rect& rect)
{
    const GP::Point origin = this->getPosition(true);
    rect.moveBy(origin.x, origin.y);
}

template <class TImpl>
void WindowImplBase<TImpl>::getDrawRect(GP::Rect& rect)
{
    GP::Rect client;
    getRect(client, true);
    // The content in its own coordinates, starting at (0, 0), which is what event points are
    // tested against.
    rect = GP::Rect(0, 0, client.getWidth(), client.getHeight());
}

template <class TImpl>
void WindowImplBase<TImpl>::applySizeLimits()
{
    if (!m_pNative)
        return;
    SizeLimitsEventData limits;
    // When no handler answers, the native window keeps the limits it has. Otherwise flag bit 1
    // marks a minimum and bit 2 a maximum, and one not marked is passed as a default point.
    if (!this->sendEvent(eEvtSizeLimits, &limits, false))
        return;
    GP::Point minimum;
    GP::Point maximum;
    if (limits.flags & 1)
        minimum = GP::Point(limits.minWidth, limits.minHeight);
    if (limits.flags & 2)
        maximum = GP::Point(limits.maxWidth, limits.maxHeight);
    m_pNative->setSizeLimits(minimum, maximum);
}

// --- State and appearance -----------------------------------------------------

template <class TImpl>
bool WindowImplBase<TImpl>::isVisible()
{
    return m_pNative && m_pNative->isShown();
}

template <class TImpl>
void WindowImplBase<TImpl>::show(bool show)
{
    if (!m_pNative)
        return;
    // Asked again before each showing, so changed limits take effect then.
    if (show)
        applySizeLimits();
    m_pNative->show(show);
}

template <class TImpl>
void WindowImplBase<TImpl>::activate()
{
    if (m_pNative)
        m_pNative->activate();
}

template <class TImpl>
void WindowImplBase<TImpl>::destroy()
{
    if (!m_pNative)
        return;
    m_pNative->show(false);
    // The part, and the window object with it, may be deleted when this returns.
    disposeNow();
}

template <class TImpl>
void WindowImplBase<TImpl>::minimize()
{
    if (m_pNative)
        m_pNative->setMinimized(true);
}

template <class TImpl>
void WindowImplBase<TImpl>::normalSize()
{
    if (m_pNative && m_pNative->isMinimized())
        m_pNative->setMinimized(false);
}

template <class TImpl>
bool WindowImplBase<TImpl>::isMinimized()
{
    return m_pNative && m_pNative->isMinimized();
}

template <class TImpl>
void WindowImplBase<TImpl>::setTitle(const char* title)
{
    // Titles arrive as Mac Roman bytes and are converted for the platform; null gives an empty
    // title.
    if (m_pNative)
        m_pNative->setTitle(GP::makePlatformString(title ? title : "", GP::eStringEncodingMacRoman));
}

template <class TImpl>
void WindowImplBase<TImpl>::updateCursor()
{
    // Without a cursor of its own the window leaves the native one alone; resetCursor hands over
    // the null once.
    if (m_pCursor && m_pNative)
        m_pNative->setCursor(m_pCursor);
}

template <class TImpl>
void WindowImplBase<TImpl>::setCursor(void* cursor)
{
    m_pCursor = cursor;
    if (m_pNative)
        m_pNative->setCursor(cursor);
}

template <class TImpl>
void WindowImplBase<TImpl>::resetCursor()
{
    if (!m_pCursor)
        return;
    m_pCursor = nullptr;
    if (m_pNative)
        m_pNative->setCursor(nullptr);
}

template <class TImpl>
void WindowImplBase<TImpl>::setMouseCapture()
{
    if (!m_pNative)
        return;
    m_pNative->setPointerGrab(true);
    m_bCaptured = true;
}

template <class TImpl>
bool WindowImplBase<TImpl>::releaseMouseCapture()
{
    // False tells WindowBase to leave the shared capture flag alone, because this window did not
    // hold the capture.
    if (!m_bCaptured)
        return false;
    m_bCaptured = false;
    if (m_pNative)
        m_pNative->setPointerGrab(false);
    return true;
}

template <class TImpl>
void WindowImplBase<TImpl>::setKeyFocus()
{
    if (m_pNative)
        m_pNative->setKeyFocus(true);
}

template <class TImpl>
bool WindowImplBase<TImpl>::releaseKeyFocus()
{
    if (m_pNative)
        m_pNative->setKeyFocus(false);
    // Reports success even when there is no native window to give up the focus.
    return true;
}

template <class TImpl>
void WindowImplBase<TImpl>::acceptDropFormat(DragDropFormat)
{
    // The format is not looked at: dropping is switched on once for the native window, and
    // disposal resets the flag.
    if (!m_pNative || m_bDragInstalled)
        return;
    m_pNative->acceptDrops();
    m_bDragInstalled = true;
}

template <class TImpl>
void* WindowImplBase<TImpl>::getOSHandle()
{
    return m_pNative ? m_pNative->getHandle() : nullptr;
}

// The member definitions live in this source file, so each base class in use needs its
// instantiation here; a further one would fail to link without it.
template class WindowImplBase<WindowImpl>;
template class WindowImplBase<DialogImpl>;

} // namespace QZ::UIA::DETAIL
