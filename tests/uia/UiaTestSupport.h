// Shared pieces of the window layer's tests: a main loop on a manual clock,
// an application module with its application, a recording event target,
// and fake platform parts for windows and dialogs.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"
#include "platform/mainloop/MainLoopPosix.h"
#include "platform/mainloop/ManualClockPosix.h"
#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/Dialog_UIA.h"
#include "uia/src/Services/DialogImpl_UIA.h"
#include "uia/src/Services/WindowImpl_UIA.h"
#include "uia/src/Services/WindowPlatform_UIA.h"
#include "uia/src/Services/WindowState_UIA.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uia_test {

using namespace QZ::UIA;
using DETAIL::MainLoopPosix;
using DETAIL::ManualClockPosix;

// The process's main loop, replaced for the scope by one on a manual clock.
struct ManualLoop {
    ManualLoop() { MainLoopPosix::setMain(&loop); }
    ~ManualLoop() { MainLoopPosix::setMain(nullptr); }
    ManualLoop(const ManualLoop&) = delete;
    ManualLoop& operator=(const ManualLoop&) = delete;

    // Advances virtual time and does what is due.
    void advanceMs(uint64_t ms)
    {
        clock.advanceMs(ms);
        loop.pump();
    }

    ManualClockPosix clock;
    MainLoopPosix loop{&clock};
};

struct TestModule : AppModule {
    bool init() override { return initResult; }
    void deInit(bool succeeded) override { deInitResults.push_back(succeeded); }
    bool initResult = true;
    std::vector<bool> deInitResults;
};

// Records every event and answers as told.
struct RecordingTarget : EventTarget {
    bool onEvent(uint32_t event, EventData* data) override
    {
        events.push_back(event);
        if (event == eEvtTimer)
            timers.push_back(static_cast<TimerEventData*>(data)->timer);
        return answer;
    }
    std::vector<uint32_t> events;
    std::vector<HEventTimer> timers;
    bool answer = false;
};

// A module and its attached application on a manual main loop.
template <class App = Application>
struct AppHarness : ::testing::Test {
    AppHarness()
    {
        module.create();
        app = new App;
        module.attachApplication(app);
    }
    ~AppHarness() override
    {
        module.destroyApplication();
        module.destroy();
    }

    ManualLoop manual;
    TestModule module;
    App* app = nullptr;
};

// A window system part in memory: geometry, visibility, cursor and capture
// as set, and a log of the calls that tests look at.
class FakeWindowImpl : public DETAIL::WindowImpl {
public:
    explicit FakeWindowImpl(WindowBase& owner) : WindowImpl(owner) { owner.setImpl(this); }

    bool isVisible() override { return visible; }
    DeviceContext* getDC() override { return nullptr; }
    void releaseDC(DeviceContext*) override {}
    void setTitle(const char* t) override { title = t; }
    void setMenu(const HMenuBar&) override {}
    void setWindowIcon(AppModule*, int) override {}
    void setCursor(void* c) override
    {
        cursor = c;
        log.push_back("setCursor");
    }
    void resetCursor() override
    {
        cursor = nullptr;
        log.push_back("resetCursor");
    }
    void show(bool s) override { visible = s; }
    void activate() override {}
    // Disposes of the platform window as a window system part does: the
    // destroyed event, the owner loses its part, the part goes.
    void destroy() override
    {
        WindowBase& owner = m_owner;
        sendEvent(eEvtWindowDestroyed, nullptr, false);
        owner.setImpl(nullptr);
        if (m_bDeleteWindowObject)
            delete &owner;
        delete this;
    }
    void invalidate() override { log.push_back("invalidate"); }
    void invalidateRect(const QZ::GP::Rect& r) override { invalidated.push_back(r); }
    void update() override {}
    void getUpdateRect(QZ::GP::Rect& r) override { r = updateRect; }
    void getRect(QZ::GP::Rect& r, bool client) override { r = client ? clientRect : frameRect; }
    void setRect(const QZ::GP::Rect& r, bool client) override { (client ? clientRect : frameRect) = r; }
    void getState(WindowState& s) override { s.show = visible ? 1 : 0; }
    void restoreState(const WindowState&) override {}
    void toScreen(QZ::GP::Point&) override {}
    void toScreen(QZ::GP::Rect&) override {}
    void setMouseCapture() override
    {
        captured = true;
        log.push_back("capture");
    }
    bool releaseMouseCapture() override
    {
        log.push_back("release");
        const bool was = captured;
        captured = false;
        return was;
    }
    void setKeyFocus() override {}
    bool releaseKeyFocus() override { return false; }
    void setFileProxy(const QZ::GP::FileName&) override {}
    void setModified(bool) override {}
    void* getOSHandle() override { return this; }

    bool visible = false;
    std::string title;
    void* cursor = nullptr;
    bool captured = false;
    QZ::GP::Rect clientRect;
    QZ::GP::Rect frameRect;
    QZ::GP::Rect updateRect;
    std::vector<QZ::GP::Rect> invalidated;
    std::vector<std::string> log;
};

// A dialog part: a modal run ends at once (as if the user closed it), a
// modeless one stays shown.
class FakeDialogImpl : public DETAIL::DialogImpl {
public:
    explicit FakeDialogImpl(WindowBase& owner) : DialogImpl(owner) {}

    bool doDialog(uint32_t m, const WindowBase::CreateData&) override
    {
        mode = m;
        visible = (m & 2) != 0;
        return true;
    }
    void endDialog() override { visible = false; }

    bool isVisible() override { return visible; }
    DeviceContext* getDC() override { return nullptr; }
    void releaseDC(DeviceContext*) override {}
    void setTitle(const char*) override {}
    void setMenu(const HMenuBar&) override {}
    void setWindowIcon(AppModule*, int) override {}
    void setCursor(void*) override {}
    void resetCursor() override {}
    void show(bool s) override { visible = s; }
    void activate() override {}
    void destroy() override
    {
        m_owner.setImpl(nullptr);
        delete this;
    }
    void invalidate() override {}
    void invalidateRect(const QZ::GP::Rect&) override {}
    void update() override {}
    void getUpdateRect(QZ::GP::Rect& r) override { r = QZ::GP::Rect(); }
    void getRect(QZ::GP::Rect& r, bool) override { r = QZ::GP::Rect(); }
    void setRect(const QZ::GP::Rect&, bool) override {}
    void getState(WindowState&) override {}
    void restoreState(const WindowState&) override {}
    void toScreen(QZ::GP::Point&) override {}
    void toScreen(QZ::GP::Rect&) override {}
    void setMouseCapture() override {}
    bool releaseMouseCapture() override { return false; }
    void setKeyFocus() override {}
    bool releaseKeyFocus() override { return false; }
    void setFileProxy(const QZ::GP::FileName&) override {}
    void setModified(bool) override {}
    void* getOSHandle() override { return this; }

    uint32_t mode = 0;
    bool visible = false;
};

// The window system for tests, installed for its scope.
class FakeWindowPlatform : public DETAIL::WindowPlatform {
public:
    FakeWindowPlatform() { set(this); }
    ~FakeWindowPlatform() override { set(nullptr); }

    bool globalInit() override
    {
        ++globalInits;
        return true;
    }
    void globalDeinit() override { ++globalDeinits; }
    uint32_t getModifierKeys() override { return modifiers; }
    uint32_t getMouseButtons() override { return buttons; }
    void setCursorPos(const QZ::GP::Point& p) override { cursorPos = p; }
    QZ::GP::Point getMaxClientRectSize() override { return {1918, 1040}; }
    void disposeFloatingWindows() override { ++floatingDisposals; }
    DETAIL::DialogImpl* createDialogImpl(Dialog& owner) override
    {
        lastDialog = new FakeDialogImpl(owner);
        return lastDialog;
    }

    uint32_t modifiers = 0;
    uint32_t buttons = 0;
    QZ::GP::Point cursorPos;
    int globalInits = 0;
    int globalDeinits = 0;
    int floatingDisposals = 0;
    FakeDialogImpl* lastDialog = nullptr;
};

} // namespace uia_test
