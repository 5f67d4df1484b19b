// The window system without a display: windows are records in memory with a
// place, a frame, a visibility, a keyboard focus and a surface, and input is
// injected by whoever drives the program (tests, tools). Like a window
// server with a simple window manager, it answers what the program does to
// its windows with events of its own (exposure, new sizes, focus changes,
// destruction), delivered on the next round of the main loop; injected
// input is delivered at once.
//
// A decorated window gets a frame of 1 pixel with a title bar of 22; a
// window with only a border gets 1 pixel; children and bare windows none.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"
#include "uia/src/Headless/KeyboardLayoutHeadless_UIA.h"
#include "uia/src/Services/NativeEvent_UIA.h"
#include "uia/src/Services/NativeWindowSpec_UIA.h"
#include "uia/src/Services/NativeWindow_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Services/WindowSystem_UIA.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace QZ::UIA::DETAIL {

class NativeWindowHeadless;

class WindowSystemHeadless : public WindowSystem {
public:
    // One window of the headless server.
    struct tWindow {
        NativeWindowSpec spec;
        GP::Rect clientRect;
        NativeWindow::tFrameExtents extents;
        void* parent = nullptr;
        bool foreign = false; // made for a test as someone else's window
        bool shown = false;
        bool minimized = false;
        bool grabbed = false;
        bool acceptsDrops = false;
        bool dropHighlight = false;
        std::string title;
        void* cursor = nullptr;
        GP::Point minimumSize;
        GP::Point maximumSize;
        Picture surface;
        std::vector<GP::Rect> presented; // every rectangle copied to the "screen"
    };

    WindowSystemHeadless();
    ~WindowSystemHeadless() override;

    // The installed headless window system, or null.
    static WindowSystemHeadless* getHeadless();

    bool isHeadless() const override { return true; }
    std::unique_ptr<NativeWindow> createWindow(const NativeWindowSpec& spec) override;
    std::unique_ptr<NativeWindow> adoptWindow(void* handle) override;
    GP::Rect getScreenRect() override { return m_screen; }
    const KeyboardLayout* getKeyboardLayout() override { return &m_layout; }
    uint32_t getModifierKeys() override { return m_uModifiers; }
    uint32_t getMouseButtons() override { return m_uButtons; }
    void setCursorPos(const GP::Point& position) override { m_pointer = position; }

    // --- Driving it ---------------------------------------------------------
    void setScreenRect(const GP::Rect& screen) { m_screen = screen; }
    void setModifierKeys(uint32_t modifiers) { m_uModifiers = modifiers; }
    void setMouseButtons(uint32_t buttons) { m_uButtons = buttons; }
    const GP::Point& getCursorPos() const { return m_pointer; }
    // A window of someone else's (a host's plug-in window), shown; its
    // handle can be attached to.
    void* createForeignWindow(const GP::Rect& clientRect);
    // Destroys a window and its children; their viewers hear it on the next
    // round.
    void destroyWindow(void* handle);
    // The server's record of a window; null when there is none.
    tWindow* findWindow(void* handle);
    // The window that has the keyboard (null: none).
    void* getFocusWindow() const { return m_pFocus; }
    // Delivers input to the window's listeners now; true when one handled it.
    bool inject(void* handle, const NativeEvent& event);
    // Delivers what the server has queued; the main loop does it on its next
    // round.
    void flush();

    // --- The native windows' side ------------------------------------------
    void queue(void* handle, NativeEvent event);
    void forget(NativeWindowHeadless& native);
    void resize(void* handle, const GP::Rect& clientRect);
    void setShown(void* handle, bool shown);
    void setFocus(void* handle);

private:
    void* addWindow(const NativeWindowSpec& spec, bool foreign);
    std::unique_ptr<NativeWindow> makeView(void* handle, bool foreign);
    bool deliver(void* handle, const NativeEvent& event);

    KeyboardLayoutHeadless m_layout;
    GP::Rect m_screen{0, 0, 1920, 1080};
    uint32_t m_uModifiers = 0;
    uint32_t m_uButtons = 0;
    GP::Point m_pointer;
    uintptr_t m_uLastHandle = 0x1000;
    std::map<void*, std::unique_ptr<tWindow>> m_windows;
    std::vector<NativeWindowHeadless*> m_views;
    std::vector<std::pair<void*, NativeEvent>> m_queue;
    void* m_pFocus = nullptr;
    MainLoopPosix* m_pFlushLoop = nullptr;
    MainLoopPosix::Id m_flushTimer = 0;
};

} // namespace QZ::UIA::DETAIL
