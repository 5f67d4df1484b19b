/*
 * Chooses and starts the X11 or the headless window system and keeps the books on its window
 * parts. Parts register here and are then listed by creation, by activation, by modal state and by
 * owner; unregisterPart() must clear a part from all of these, since the lists hold plain
 * pointers. Focus changes drive the application's activation events and decide which part gets
 * menu and command events. Disposing a part can dispose others, so loops that do it work on a copy
 * and check each entry again.
 */
#include "uia/src/Services/WindowSystem_UIA.h"

#include "gp/src/Common/Message_GP.h"
#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"
#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Events/FourCC_UIA.h"
#include "uia/src/Headless/WindowSystemHeadless_UIA.h"
#include "uia/src/Services/DialogImplStandAlone_UIA.h"
#include "uia/src/Services/Dialog_UIA.h"
#include "uia/src/Services/Keys_UIA.h"
#include "uia/src/Services/MainWindow_UIA.h"
#include "uia/src/Services/MessageBoxWindow_UIA.h"
#include "uia/src/Services/NativeEvent_UIA.h"
#include "uia/src/Services/WindowPart_UIA.h"
#include "uia/src/X11/WindowSystemX11_UIA.h"

#include <algorithm>

namespace QZ::UIA::DETAIL {

WindowSystem* WindowSystem::s_pCurrent = nullptr;
WindowSystem::eChoice WindowSystem::s_eRequested = WindowSystem::eAutomatic;
std::string WindowSystem::s_strDisplayName;

namespace {

constexpr uint32_t kClassApplicationEvents = fourCC("appl");
constexpr uint32_t kClassCommandEvents = fourCC("cmds");
constexpr uint32_t kClassMenuEvents = fourCC("menu");

// The menu and command events of the main loop that go to the window with
// the keyboard.
struct tRoutedEvent {
    // Class and kind together identify the main loop event; nativeKind is what the target part
    // receives instead.
    uint32_t eventClass;
    uint32_t eventKind;
    NativeEvent::eKind nativeKind;
};
constexpr tRoutedEvent kRoutedEvents[] = {
    {kClassCommandEvents, 1, NativeEvent::eCommandProcess},
    {kClassCommandEvents, 2, NativeEvent::eCommandUpdateStatus},
    {kClassMenuEvents, 4, NativeEvent::eMenuOpening},
    {kClassMenuEvents, 5, NativeEvent::eMenuClosed},
};

// Set while a fallback timer is waiting, so that repeated requests lead to one restart.
bool s_bFallbackScheduled = false;

template <class T>
void eraseFrom(std::vector<T*>& list, const T* item)
{
    // Does nothing when the item is not in the list, so callers need not check first.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

WindowSystem::WindowSystem() : m_pLoop(&MainLoopPosix::getMain())
{
    // The handlers capture this object, so their ids are kept for the destructor to remove.
    for (const tRoutedEvent& routed : kRoutedEvents)
        m_handlers.push_back(m_pLoop->installHandler(routed.eventClass, routed.eventKind,
                                                     [this](const PlatformEventPosix& e) { return routeToFocus(e); }));
}

WindowSystem::~WindowSystem()
{
    for (MainLoopPosix::Id id : m_handlers)
        m_pLoop->removeHandler(id);
    // A check still waiting would run on a destroyed object.
    if (m_deactivationCheck)
        m_pLoop->removeTimer(m_deactivationCheck);
}

// --- Choosing the window system ----------------------------------------------

void WindowSystem::request(eChoice choice, const char* displayName)
{
    // Only stored here; a system that is already running is not affected until it is stopped and
    // started again.
    s_eRequested = choice;
    s_strDisplayName = displayName ? displayName : "";
}

bool WindowSystem::start()
{
    // A running system counts as success, whatever was requested since.
    return s_pCurrent != nullptr || startChosen(s_eRequested);
}

bool WindowSystem::startChosen(eChoice choice)
{
    std::unique_ptr<WindowSystem> system;
    // An empty name is passed as null rather than as a name of no characters.
    if (choice != eHeadless)
        system = WindowSystemX11::open(s_strDisplayName.empty() ? nullptr : s_strDisplayName.c_str());
    if (!system) {
        // An explicit request for X11 fails when no display opens; the automatic choice goes on to
        // the headless system instead.
        if (choice == eX11)
            return false;
        system = std::make_unique<WindowSystemHeadless>();
    }
    // From here the static pointer owns the system, and stop() is what deletes it.
    s_pCurrent = system.release();
    WindowPlatform::set(s_pCurrent);
    Keys::setLayoutProvider(s_pCurrent->getKeyboardLayout());
    if (!s_pCurrent->isHeadless())
        GP::Message::setWindowBackend(&MessageBoxWindow::instance());
    return true;
}

void WindowSystem::stop()
{
    WindowSystem* system = s_pCurrent;
    if (!system)
        return;
    // Message boxes and parts end while the system is still installed, because their last events
    // may call back into it. The global pointers are withdrawn next, and only then is the object
    // deleted.
    MessageBoxWindow::instance().closeAll();
    system->disposeAllParts();
    if (!system->isHeadless())
        GP::Message::setWindowBackend(nullptr);
    Keys::setLayoutProvider(nullptr);
    WindowPlatform::set(nullptr);
    s_pCurrent = nullptr;
    delete system;
}

void WindowSystem::fallBackToHeadless()
{
    if (s_bFallbackScheduled)
        return;
    s_bFallbackScheduled = true;
    // stop() deletes the current system, so the change runs from a timer and not inside the
    // caller, which may itself be running in that system's code.
    MainLoopPosix::getMain().addTimer(0, 0, [] {
        // Cleared first, so that a request made during the change can be scheduled again.
        s_bFallbackScheduled = false;
        // The system may have been stopped or replaced between the request and the timer.
        if (!s_pCurrent || s_pCurrent->isHeadless())
            return;
        stop();
        startChosen(eHeadless);
    });
}

// --- Queries --------------------------------------------------------------------

WindowPart* WindowSystem::findPartByHandle(void* handle) const
{
    if (!handle)
        return nullptr;
    for (WindowPart* part : m_parts)
        if (part->getNative() && part->getNative()->getHandle() == handle)
            return part;
    return nullptr;
}

NativeWindow* WindowSystem::findOwnerWindow(const WindowBase* window) const
{
    const WindowPart* found = nullptr;
    Application* app = Application::getApplication();
    const WindowBase* candidates[] = {window, app ? app->getMainWindow() : nullptr};
    for (const WindowBase* candidate : candidates) {
        // There is no early exit: when several parts serve the same window, the one registered
        // last is taken. The main window is tried only when the given window has no part with a
        // native window.
        for (const WindowPart* part : m_parts)
            if (candidate && &part->getWindowObject() == candidate && part->getNative())
                found = part;
        if (found)
            return found->getNative();
    }
    return nullptr;
}

GP::Point WindowSystem::getMaxClientRectSize()
{
    // The largest client area a frame of one pixel each side leaves; Linux
    // desktops have no menu bar of the application's own.
    const GP::Rect screen = getScreenRect();
    return GP::Point(screen.getWidth() - 2, screen.getHeight());
}

void WindowSystem::disposeFloatingWindows()
{
    const std::vector<WindowPart*> parts = m_parts;
    // The search must come before isFloating(): a part that went with an earlier one may already
    // be deleted, and its pointer may only be compared, not used.
    for (WindowPart* part : parts)
        if (std::find(m_parts.begin(), m_parts.end(), part) != m_parts.end() && part->isFloating())
            part->disposeByPlatform();
}

DialogImpl* WindowSystem::createDialogImpl(Dialog& owner)
{
    return new DialogImplStandAlone(owner);
}

WindowPart* WindowSystem::findPartAt(const GP::Point& screenPoint) const
{
    auto holds = [&screenPoint](const WindowPart* part) {
        NativeWindow* native = part->getNative();
        return native && native->getListener() && native->isShown() &&
               native->getClientRect().contains(screenPoint.x, screenPoint.y);
    };
    // Recently active windows are taken to lie in front, so they are tried first. Parts that never
    // had the focus follow, newest first.
    for (WindowPart* part : m_activationOrder)
        if (holds(part))
            return part;
    for (auto it = m_parts.rbegin(); it != m_parts.rend(); ++it)
        if (holds(*it))
            return *it;
    return nullptr;
}

// --- Parts -------------------------------------------------------------------------

void WindowSystem::registerPart(WindowPart& part)
{
    // Serials only rise, which lets isBlockedByModal() tell older parts from newer ones by
    // comparing numbers.
    part.setSerial(++m_uLastSerial);
    m_parts.push_back(&part);
}

void WindowSystem::unregisterPart(WindowPart& part)
{
    eraseFrom(m_parts, &part);
    eraseFrom(m_activationOrder, &part);
    eraseFrom(m_modalParts, &part);
    // Goes through onFocusChanged() instead of clearing the pointer, so that the deactivation
    // check is scheduled as well. The part has already left the activation order.
    if (m_pFocus == &part)
        onFocusChanged(part, false);
    std::vector<WindowPart*> owned;
    // The entries are removed before any owned part is told, because ownerGone() may lead back
    // into this method and change m_owners.
    std::erase_if(m_owners, [&](const std::pair<WindowPart*, WindowPart*>& entry) {
        if (entry.second == &part)
            owned.push_back(entry.first);
        return entry.first == &part || entry.second == &part;
    });
    // Ending one owned part may end others (a message box over a dialog):
    // each is told only while it is still there.
    for (WindowPart* gone : owned)
        if (std::find(m_parts.begin(), m_parts.end(), gone) != m_parts.end())
            gone->ownerGone();
}

void WindowSystem::setOwner(WindowPart& part, const WindowBase* ownerWindow)
{
    WindowPart* owner = nullptr;
    for (WindowPart* candidate : m_parts)
        if (ownerWindow != nullptr && &candidate->getWindowObject() == ownerWindow)
            owner = candidate;
    // With no match for the given window, the newest other part that is handling an event becomes
    // the owner: the new window was presumably opened from there.
    for (auto it = m_parts.rbegin(); owner == nullptr && it != m_parts.rend(); ++it)
        if (*it != &part && (*it)->isInCall())
            owner = *it;
    // The former entry goes first, so a part has at most one owner; if no owner was found, it ends
    // up with none.
    std::erase_if(m_owners, [&](const std::pair<WindowPart*, WindowPart*>& entry) { return entry.first == &part; });
    if (owner != nullptr && owner != &part)
        m_owners.emplace_back(&part, owner);
}

void WindowSystem::disposeAllParts()
{
    const std::vector<WindowPart*> parts = m_parts;
    for (WindowPart* part : parts)
        if (std::find(m_parts.begin(), m_parts.end(), part) != m_parts.end())
            part->disposeByPlatform();
    // Drops whatever is still listed, including parts that were registered while the others were
    // being disposed of.
    m_parts.clear();
    m_activationOrder.clear();
    m_modalParts.clear();
    m_pFocus = nullptr;
}

// --- Focus and activation ----------------------------------------------------------

void WindowSystem::sendApplicationActivation(bool active)
{
    // The flag changes at once but the event is only posted, so focus changes before its delivery
    // do not post a second one of the same kind.
    m_bApplicationActive = active;
    PlatformEventPosix event;
    event.eventClass = kClassApplicationEvents;
    event.eventKind = active ? 1 : 2;
    m_pLoop->postEvent(event);
}

void WindowSystem::onFocusChanged(WindowPart& part, bool focused)
{
    if (focused) {
        m_pFocus = &part;
        // Removed and put in front again, so each part appears once and the list runs from the
        // most to the least recently active.
        eraseFrom(m_activationOrder, &part);
        m_activationOrder.insert(m_activationOrder.begin(), &part);
        if (!m_bApplicationActive)
            sendApplicationActivation(true);
        return;
    }
    // When the focus moves from A to B and B's gain arrives first, A's late loss must not clear B.
    if (m_pFocus != &part)
        return;
    m_pFocus = nullptr;
    // The keyboard often moves between two of the program's windows: the
    // application is deactivated only when none has it once the events of
    // this round are handled.
    if (m_deactivationCheck)
        return;
    m_deactivationCheck = m_pLoop->addTimer(0, 0, [this] {
        // Reset before the test, since a zero id means that no check is waiting and the next loss
        // must be able to start one.
        m_deactivationCheck = 0;
        if (!m_pFocus && m_bApplicationActive)
            sendApplicationActivation(false);
    });
}

bool WindowSystem::routeToFocus(const PlatformEventPosix& event)
{
    WindowPart* target = m_pFocus;
    // With no focused part, the event goes to the part of the application's main window, if there
    // is one.
    if (!target) {
        Application* app = Application::getApplication();
        MainWindow* main = app ? app->getMainWindow() : nullptr;
        for (WindowPart* part : m_parts)
            if (main && &part->getWindowObject() == main)
                target = part;
    }
    if (!target || !target->getNative())
        return false;
    for (const tRoutedEvent& routed : kRoutedEvents) {
        if (routed.eventClass != event.eventClass || routed.eventKind != event.eventKind)
            continue;
        NativeEvent native(routed.nativeKind);
        // The first parameter carries the command and the second the menu pointer, for every
        // routed kind alike.
        native.command = uint32_t(event.param[0]);
        native.menu = reinterpret_cast<PlatformMenu*>(uintptr_t(event.param[1]));
        return target->onNativeEvent(*target->getNative(), native);
    }
    return false;
}

// --- Modal dialogs ---------------------------------------------------------------------

void WindowSystem::beginModal(WindowPart& dialog)
{
    // Removed first, so a dialog that begins again moves to the end instead of being listed twice.
    eraseFrom(m_modalParts, &dialog);
    m_modalParts.push_back(&dialog);
}

void WindowSystem::endModal(WindowPart& dialog)
{
    eraseFrom(m_modalParts, &dialog);
}

bool WindowSystem::isBlockedByModal(const WindowPart& part) const
{
    // Only the dialog that began last is compared. If its serial is 5, parts 1 to 4 are blocked,
    // while the dialog itself and a popup made later as 6 still get input.
    return !m_modalParts.empty() && part.getSerial() < m_modalParts.back()->getSerial();
}

} // namespace QZ::UIA::DETAIL
