// The platform half of the application: the master timer on the main loop,
// posted commands, and the application-level events of the program running
// on its own (activation, quit requests, menu commands and updates, raw
// keys), which arrive as platform events of the main loop:
//   'appl' 1 activated, 2 deactivated, 3 quit requested (also SIGINT and
//          SIGTERM while the program runs on its own);
//   'cmds' 1 process a command: param[0] the command, param[1] the menu ID,
//          param[2] the item index (while a popup tracks);
//   'cmds' 2 update a command's status: param[0] the command, param[1] the
//          menu (a DETAIL::PlatformMenu pointer);
//   'menu' 4 a menu is opening: param[1] the menu; 'menu' 5 a menu closed;
//   'keyb' 1 raw key pressed: param[0] the Mac virtual key, param[1] the
//          modifier flags.
// Volumes are reported by the volume manager's own watch; documents arrive
// on the command line only.
#pragma once

#include "platform/mainloop/MainLoopPosix.h"
#include "platform/mainloop/SignalWatchPosix.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QZ::UIA {

class Application;
class HMenu;

namespace DETAIL {

class ImplApplication {
public:
    explicit ImplApplication(Application* app);
    ~ImplApplication();
    ImplApplication(const ImplApplication&) = delete;
    ImplApplication& operator=(const ImplApplication&) = delete;

    // Installs the application event handlers and the signal watch and
    // marks the event handling as running; deInit removes them.
    void init();
    void deInit();
    bool isRunning() const { return !m_handlers.empty(); }
    // Runs the main loop until the application quits.
    void runLoop();
    // The quit flag was set outside an application event: quit the loop now
    // when the event handling runs.
    void onQuitFlagSet();

    void installMasterTimer();
    void deinstallMasterTimer();
    bool isMasterTimerInstalled() const { return m_masterTimer != 0; }

    bool postCommandExecuteEvent(int32_t command);
    // Breadth-first over the menu and its sub-menus: every item with a key
    // character becomes an accelerator.
    void initAccelerators(HMenu menu);

    // Handles one application event; true when it answered it.
    bool processAppEvents(const PlatformEventPosix& event);

    // The event handling of an application runs (the program on its own).
    static bool s_bInitialized;
    // A document name received before the application ran.
    static std::string s_strOpenFileName;
    // While above 0 the application ignores menu and command events.
    static int32_t s_guardMenuEvents;

private:
    bool handleEvent(const PlatformEventPosix& event);
    bool handleQuitRequest();
    bool handleCommand(const PlatformEventPosix& event);
    bool handleCommandUpdate(const PlatformEventPosix& event);
    bool handleMenuOpening(const PlatformEventPosix& event);
    bool handleRawKey(const PlatformEventPosix& event);
    void quitWhenFlagged();

    Application* m_pApp;
    MainLoopPosix* m_pEventLoop = nullptr; // the loop the handlers are on
    std::vector<MainLoopPosix::Id> m_handlers;
    SignalWatchPosix m_signals;
    MainLoopPosix::Id m_masterTimer = 0;
    MainLoopPosix* m_pTimerLoop = nullptr;
    int m_nRunDepth = 0; // the loop depth of the application's own run
    bool m_bMenuWideUpdate = false;
    bool m_bQuitting = false;
};

} // namespace DETAIL
} // namespace QZ::UIA
