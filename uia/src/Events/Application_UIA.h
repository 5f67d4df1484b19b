// The process's one application object: the master timer that drives every
// timer subscription of every event target, the keyboard accelerators, the
// menu bar, the main window, the title and the quit flag, and (when the
// program runs on its own) the application-level platform events.
//
// The product derives its application from this class; the application
// module creates and attaches it. Everything here runs on the main thread.
#pragma once

#include "uia/src/Events/EventTarget_UIA.h"
#include "uia/src/Services/HMenuBar_UIA.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace QZ::UIA {

class AppModule;
class MainWindow;
class WindowBase;

namespace DETAIL {
class ImplApplication;
} // namespace DETAIL

// The receiver of the command line's parameters.
class CommandLineInfo {
public:
    virtual ~CommandLineInfo() = default;
    virtual void parseParam(const char* text, bool isFlag, bool isLast) = 0;
};

class Application : public EventTarget {
public:
    // Which window a window event comes from.
    struct WndEventExtra {
        WindowBase* window = nullptr;
    };

    static constexpr int32_t kDefaultMasterPeriod = 40; // milliseconds

    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application of the current application module, null without one.
    static Application* getApplication();
    AppModule* getAppModule() const { return m_pModule; }

    // Hooks of the product's application.
    virtual bool init();
    // Empties the accelerators and removes the master timer (the
    // subscriptions stay).
    virtual void deInit(bool initSucceeded);
    // May rewrite a URL or document path before the module opens it.
    virtual void preprocessURLorPath(std::string& text, bool isURL);

    // Events: sendEvent hands the event to onWndEvent as coming from the
    // main window; windows use sendWndEvent with their own identity.
    bool sendEvent(uint32_t event, EventData* data) override;
    bool sendWndEvent(uint32_t event, EventData* data, const WndEventExtra& extra);
    virtual bool onWndEvent(uint32_t event, EventData* data, const WndEventExtra& extra);
    // Handles the quit command ('quit' in event 1200).
    bool onEvent(uint32_t event, EventData* data) override;
    // Queues a command that comes back as event 1200 through the window or
    // application command handling.
    bool postCommandExecuteEvent(int32_t command);

    // The master timer.
    int32_t getMasterTimerTimeout() const { return m_nMasterPeriod; }
    // Ignored while subscriptions exist and for ms <= 0.
    void setMasterTimerTimeout(int32_t ms);
    HEventTimer subscribeEventTimer(EventTarget* target, int32_t period, int32_t priority);
    void unsubscribeEventTimer(HEventTimer timer);
    // Whether the handle is one of this application's live subscriptions,
    // and its target (null for a handle it does not hold).
    bool holdsEventTimer(HEventTimer timer) const;
    EventTarget* getEventTimerTarget(HEventTimer timer) const;
    bool hasEventTimers() const { return m_pFirstTimer != nullptr; }
    bool isMasterTimerInstalled() const;
    // One master tick.
    void processTimer();

    // Accelerators: key value (layer key code | modifier flags) → command.
    void addAccelerator(uint32_t key, int32_t command);
    // The removed command; 0 when the key had none.
    int32_t removeAccelerator(uint32_t key);
    // The command of the key; 0 when it has none.
    int32_t findAccelerator(uint32_t key) const;
    // Fills the accelerators of the current application from the menu and
    // all its sub-menus.
    static void addAccelerators(HMenu menu);
    void setMenu(const HMenuBar& menu) { m_menuBar = menu; }
    HMenuBar& getMenu() { return m_menuBar; }

    void setMainWindow(MainWindow* window) { m_pMainWindow = window; }
    MainWindow* getMainWindow() const { return m_pMainWindow; }
    void enableAutoMainWindowTracking() { m_bAutoMainWindowTracking = true; }
    bool isAutoMainWindowTracking() const { return m_bAutoMainWindowTracking; }
    void setApplicationTitle(const char* title) { m_strTitle = title ? title : ""; }
    const std::string& getApplicationTitle() const { return m_strTitle; }

    // Sets the quit flag (it stays set); a running run() then ends.
    void quit();
    bool isQuitRequested() const { return m_bQuit; }

    // The program on its own: handles the application events and runs the
    // main loop until quit.
    void run();
    static void setCommandLineArguments(int argc, char** argv);
    static void setEnableCommandLineArgumentsProcessing(bool enable);
    // Hands each argument after the program name to the info, or the name
    // of a document that the system asked to open before the run.
    void parseCommandLine(CommandLineInfo& info);
    // The system hands documents over on the command line only: nothing to
    // catch here.
    static void checkForOpenDocumentEvents() {}

    // The modifier keys (eModifier flags) and mouse buttons (1 when down)
    // held now, as the window system reports them; 0 without one.
    static uint32_t getSyncModifierKeys();
    static uint32_t getSyncMouseButtons();

    DETAIL::ImplApplication& getImpl() { return *m_pImpl; }

    static int s_argc;
    static char** s_argv;
    static bool s_bProcessCommandLineArguments;

private:
    friend class AppModule; // sets the module pointer when attaching

    void tickSubscription(DETAIL::EventTimerSubscription& s);
    void unlinkSubscription(DETAIL::EventTimerSubscription* s);
    void removeMasterTimerWhenIdle();
    bool runQuitCommand();

    std::unique_ptr<DETAIL::ImplApplication> m_pImpl;
    AppModule* m_pModule = nullptr;
    std::string m_strTitle;
    int32_t m_nMasterPeriod = kDefaultMasterPeriod;
    MainWindow* m_pMainWindow = nullptr;
    bool m_bQuit = false;
    bool m_bAutoMainWindowTracking = false;
    HMenuBar m_menuBar;
    std::map<uint32_t, int32_t> m_accelerators;
    DETAIL::EventTimerSubscription* m_pFirstTimer = nullptr;
    DETAIL::EventTimerSubscription* m_pLastTimer = nullptr;
};

} // namespace QZ::UIA
