/*
 * Turns platform events of the main loop into the layer's numbered events for the application. The
 * handlers that init registers lead through processAppEvents to handleEvent, which picks a branch
 * by event class. The quit flag is checked after each event, so a receiver only has to set it and
 * the shutdown starts once the handling has returned. Command and menu events first pass guards
 * held in statics here and in HMenu. The master timer and posted commands use the main loop
 * directly and can be set up without init.
 */
#include "uia/src/Events/ImplApplication_UIA.h"

#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Events/FourCC_UIA.h"
#include "uia/src/Services/HMenu_UIA.h"
#include "uia/src/Services/HPopupMenu_UIA.h"
#include "uia/src/Services/KeyTables_UIA.h"
#include "uia/src/Services/Keys_UIA.h"
#include "uia/src/Services/PlatformMenu_UIA.h"
#include "uia/src/Services/WindowPlatform_UIA.h"

#include <csignal>
#include <deque>

namespace QZ::UIA::DETAIL {

bool ImplApplication::s_bInitialized = false;
std::string ImplApplication::s_strOpenFileName;
int32_t ImplApplication::s_guardMenuEvents = 0;

namespace {

constexpr uint32_t kClassApplication = fourCC("appl");
constexpr uint32_t kClassCommand = fourCC("cmds");
constexpr uint32_t kClassMenu = fourCC("menu");
constexpr uint32_t kClassKeyboard = fourCC("keyb");
constexpr uint32_t kQuitCommand = fourCC("quit");

struct tEventKind {
    uint32_t eventClass;
    uint32_t eventKind;
};

// The application events the handler receives.
constexpr tEventKind kEvents[] = {
    {kClassKeyboard, 1}, {kClassApplication, 1}, {kClassApplication, 2}, {kClassApplication, 3},
    {kClassCommand, 1},  {kClassCommand, 2},     {kClassMenu, 4},        {kClassMenu, 5},
};

// The slot holds a menu's address only in command updates and menu openings; in a 'cmds' 1 event
// the same slot is a menu ID and must not be read this way.
PlatformMenu* menuOf(const PlatformEventPosix& event)
{
    return reinterpret_cast<PlatformMenu*>(uintptr_t(event.param[1]));
}

} // namespace

ImplApplication::ImplApplication(Application* app) : m_pApp(app) {}

ImplApplication::~ImplApplication()
{
    // The event handlers and the timer callback capture this, so both must be off their loops
    // before the object is gone. Each call does nothing if its part is not installed.
    deInit();
    deinstallMasterTimer();
}

void ImplApplication::init()
{
    // The handler list doubles as the running flag; without this check a second call would
    // register every handler twice.
    if (isRunning())
        return;
    m_pEventLoop = &MainLoopPosix::getMain();
    MainLoopPosix& loop = *m_pEventLoop;
    for (const tEventKind& k : kEvents)
        m_handlers.push_back(loop.installHandler(k.eventClass, k.eventKind,
                                                 [this](const PlatformEventPosix& e) { return processAppEvents(e); }));
    // Interrupting the program on its own asks it to quit like any quit
    // request: the application may refuse.
    m_signals.start(loop, {SIGINT, SIGTERM}, [&loop](int) {
        PlatformEventPosix quitRequest;
        quitRequest.eventClass = kClassApplication;
        quitRequest.eventKind = 3;
        loop.sendEvent(quitRequest);
    });
    s_bInitialized = true;
}

void ImplApplication::deInit()
{
    if (!isRunning())
        return;
    m_signals.stop();
    for (MainLoopPosix::Id id : m_handlers)
        m_pEventLoop->removeHandler(id);
    m_handlers.clear();
    m_pEventLoop = nullptr;
    s_bInitialized = false;
}

void ImplApplication::runLoop()
{
    if (!isRunning())
        return;
    // The depth the coming run will have, for instance 1 when the current depth is 0. It lets
    // quitWhenFlagged name this run even when another run is nested inside it.
    m_nRunDepth = m_pEventLoop->getRunDepth() + 1;
    // A quit handled before this point saw a run depth of 0 and stopped no loop, and m_bQuitting
    // prevents a second try, so the loop must not be entered.
    if (!m_pApp->isQuitRequested())
        m_pEventLoop->run();
    m_nRunDepth = 0;
}

void ImplApplication::onQuitFlagSet()
{
    if (isRunning())
        quitWhenFlagged();
}

void ImplApplication::quitWhenFlagged()
{
    if (!m_pApp->isQuitRequested() || m_bQuitting)
        return;
    // Set before the menu bar is destroyed, so that an event arriving during that call cannot
    // start the shutdown again. Nothing resets it.
    m_bQuitting = true;
    HMenuBar& bar = m_pApp->getMenu();
    if (bar.getHandle())
        bar.destroy(true);
    if (m_nRunDepth > 0)
        m_pEventLoop->quitRunAt(m_nRunDepth);
}

void ImplApplication::installMasterTimer()
{
    if (m_masterTimer)
        return;
    m_pTimerLoop = &MainLoopPosix::getMain();
    // Milliseconds to nanoseconds: 50 becomes 50,000,000. Widening comes before the multiplication
    // because a signed 32-bit product would overflow from 2148 ms on.
    const uint64_t period = uint64_t(m_pApp->getMasterTimerTimeout()) * 1000000ull;
    // First at once, then every master period.
    m_masterTimer = m_pTimerLoop->addTimer(0, period, [this] {
        // deinstallMasterTimer zeroes the ID before it removes the timer, so a callback that still
        // arrives in between does nothing.
        if (m_masterTimer)
            m_pApp->processTimer();
    });
}

void ImplApplication::deinstallMasterTimer()
{
    if (!m_masterTimer)
        return;
    const MainLoopPosix::Id id = m_masterTimer;
    m_masterTimer = 0;
    m_pTimerLoop->removeTimer(id);
    m_pTimerLoop = nullptr;
}

// Queues the command instead of handling it inside the call; handleCommand gets it once the loop
// delivers it, if the handlers are installed then. The result is true in every case and does not
// tell whether a receiver took the command.
bool ImplApplication::postCommandExecuteEvent(int32_t command)
{
    PlatformEventPosix event;
    event.eventClass = kClassCommand;
    event.eventKind = 1;
    event.param[0] = uint32_t(command);
    MainLoopPosix::getMain().postEvent(event);
    return true;
}

void ImplApplication::initAccelerators(HMenu menu)
{
    std::deque<PlatformMenu*> menus;
    if (menu.getHandle())
        menus.push_back(menu.getHandle());
    // Menus that name each other cannot keep the walk going for ever.
    size_t visited = 0;
    // The limit counts visits, not distinct menus: a sub-menu reached from two items is walked
    // twice.
    while (!menus.empty() && visited++ < 4096) {
        PlatformMenu* current = menus.front();
        menus.pop_front();
        for (const PlatformMenuItem& item : current->getItems()) {
            // An item that opens a sub-menu is only followed; a key character of its own is
            // ignored.
            if (item.subMenuId != 0) {
                if (PlatformMenu* sub = PlatformMenu::find(item.subMenuId))
                    menus.push_back(sub);
                continue;
            }
            if (item.commandChar == 0)
                continue;
            // The cast keeps the character in the low byte, clear of the modifier bits. The
            // Command flag is inverted: 'S' (0x53) with only kMenuShift set gives 0x30000053,
            // Command and Shift together.
            uint32_t key = uint8_t(item.commandChar);
            if (!(item.keyModifiers & PlatformMenu::kMenuNoCommand))
                key |= eModCommand;
            if (item.keyModifiers & PlatformMenu::kMenuShift)
                key |= eModShift;
            if (item.keyModifiers & PlatformMenu::kMenuControl)
                key |= eModControl;
            if (item.keyModifiers & PlatformMenu::kMenuOption)
                key |= eModOption;
            m_pApp->addAccelerator(key, item.commandId);
        }
    }
}

bool ImplApplication::processAppEvents(const PlatformEventPosix& event)
{
    const bool handled = handleEvent(event);
    // Runs whatever the handler answered, because a receiver may set the quit flag during any
    // event, even one that ends up unhandled.
    quitWhenFlagged();
    return handled;
}

bool ImplApplication::handleEvent(const PlatformEventPosix& event)
{
    switch (event.eventClass) {
    case kClassApplication:
        if (event.eventKind == 1)
            m_pApp->sendEvent(eEvtAppActivated, nullptr);
        else if (event.eventKind == 2)
            m_pApp->sendEvent(eEvtAppDeactivated, nullptr);
        else if (event.eventKind == 3)
            return handleQuitRequest();
        return false;
    case kClassCommand:
        // Only commands and menu openings are held back by this guard; activation, quit requests
        // and raw keys still get through.
        if (s_guardMenuEvents > 0)
            return false;
        return event.eventKind == 1 ? handleCommand(event) : handleCommandUpdate(event);
    case kClassMenu:
        if (event.eventKind == 5) {
            // Cleared without looking at the guards, so that the flag cannot outlast the menu it
            // was set for.
            m_bMenuWideUpdate = false;
            return false;
        }
        return handleMenuOpening(event);
    case kClassKeyboard:
        return handleRawKey(event);
    default:
        return false;
    }
}

bool ImplApplication::handleQuitRequest()
{
    // The quit command gives receivers the chance to set the quit flag; if it is still clear
    // afterwards, the quit was refused and true is returned. With the flag already set the command
    // is not sent again. False means the quit goes ahead, and processAppEvents then stops the
    // loop.
    if (!m_pApp->isQuitRequested()) {
        CommandExecuteEventData quit(kQuitCommand);
        m_pApp->sendEvent(eEvtCommand, &quit);
        if (!m_pApp->isQuitRequested())
            return true; // refused
    }
    if (WindowPlatform* platform = WindowPlatform::get())
        platform->disposeFloatingWindows();
    return false;
}

bool ImplApplication::handleCommand(const PlatformEventPosix& event)
{
    const auto command = uint32_t(event.param[0]);
    // While a popup tracks, the choice is stored for the popup's caller and not sent to the
    // application. The menu word has the menu ID in the upper half and the item index in the
    // lower: menu 5, item 3 gives 0x00050003.
    if (HMenu::s_guardPopupMenu > 0) {
        HPopupMenu::setSelectedCmdID(int(command));
        HPopupMenu::setSelectedMenuWord(int(uint32_t(event.param[1]) << 16 | (uint32_t(event.param[2]) & 0xFFFF)));
        return true;
    }
    if (!HMenu::s_bUseAppMenuBar)
        return false;
    // Once quitting is under way, a further quit command counts as handled and reaches no
    // receiver.
    if (command == kQuitCommand && m_pApp->isQuitRequested())
        return true;
    CommandExecuteEventData data(command);
    return m_pApp->sendEvent(eEvtCommand, &data);
}

bool ImplApplication::handleCommandUpdate(const PlatformEventPosix& event)
{
    if (HMenu::s_guardPopupMenu > 0)
        return true;
    if (!HMenu::s_bUseAppMenuBar)
        return false;
    // The application has already updated the whole menu when it opened, so updates for single
    // items are answered without asking it again.
    if (m_bMenuWideUpdate)
        return true;
    HMenu menu(menuOf(event));
    CommandUpdateEventData data(uint32_t(event.param[0]), &menu);
    return m_pApp->sendEvent(eEvtCommandUpdate, &data);
}

bool ImplApplication::handleMenuOpening(const PlatformEventPosix& event)
{
    if (s_guardMenuEvents > 0 || HMenu::s_guardPopupMenu > 0 || !HMenu::s_bUseAppMenuBar)
        return false;
    HMenu menu(menuOf(event));
    CommandUpdateEventData data(0xFFFFFFFF, &menu);
    // Only a true answer switches off the updates of single items; otherwise handleCommandUpdate
    // goes on sending them one by one.
    if (!m_pApp->sendEvent(eEvtMenuUpdate, &data))
        return false;
    m_bMenuWideUpdate = true;
    return true;
}

bool ImplApplication::handleRawKey(const PlatformEventPosix& event)
{
    uint32_t position;
    const uint32_t layerKey = Keys::macOSToUIA(uint32_t(event.param[0]), position);
    if (layerKey == KeyTables::kNoKey)
        return false;
    // Only the top four modifier bits are taken from the event, and bits 16 to 23 are cleared,
    // which initAccelerators never sets either. Layer key 0x73 with flags 0x20000100 gives
    // 0x20000073.
    const uint32_t key = (layerKey | (uint32_t(event.param[1]) & eModAll)) & ~0x00FF0000u;
    const int32_t command = m_pApp->findAccelerator(key);
    if (command <= 0)
        return false;
    CommandExecuteEventData data{uint32_t(command)};
    return m_pApp->sendEvent(eEvtCommand, &data);
}

} // namespace QZ::UIA::DETAIL
