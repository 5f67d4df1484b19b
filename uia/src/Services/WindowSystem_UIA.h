// The window system under the layer: X11 when a display is reachable,
// otherwise (or when asked) the headless backend. One is installed between
// the layer's start and its end. This base holds what both share: the
// registry of window parts, which part has the keyboard (and with it the
// application's activation), the modal dialogs that block older windows,
// the routing of menu and command events to the focused window, and the
// platform queries that follow from the screen's size.
#pragma once

#include "platform/mainloop/MainLoopPosix.h"
#include "uia/src/Services/WindowPlatform_UIA.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QZ::GP {
struct Point;
struct Rect;
} // namespace QZ::GP

namespace QZ::UIA {
class WindowBase;
} // namespace QZ::UIA

namespace QZ::UIA::DETAIL {

class KeyboardLayout;
class NativeWindow;
class WindowPart;
struct NativeEvent;
struct NativeWindowSpec;

class WindowSystem : public WindowPlatform {
public:
    enum eChoice { eAutomatic, eX11, eHeadless };

    WindowSystem();
    ~WindowSystem() override;
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    // What start picks: automatic takes X11 when the display (null: the
    // one $DISPLAY names) can be opened, and headless otherwise.
    static void request(eChoice choice, const char* displayName = nullptr);
    // Makes and installs the chosen window system; false only when X11 was
    // asked for and cannot be reached.
    static bool start();
    // Disposes every window part and removes the window system.
    static void stop();
    static WindowSystem* get() { return s_pCurrent; }
    // The platform went away under the layer: its windows are disposed and
    // the layer goes on headless (on the next round of the main loop).
    static void fallBackToHeadless();

    virtual bool isHeadless() const = 0;
    // A new platform window of the program's own; null when none can be made.
    virtual std::unique_ptr<NativeWindow> createWindow(const NativeWindowSpec& spec) = 0;
    // A view on a foreign window by its handle; null when it is not there.
    virtual std::unique_ptr<NativeWindow> adoptWindow(void* handle) = 0;
    // The main screen in screen coordinates.
    virtual GP::Rect getScreenRect() = 0;
    // The keyboard layout the key tables are built from.
    virtual const KeyboardLayout* getKeyboardLayout() = 0;
    // The part whose own native window has the handle, or null.
    WindowPart* findPartByHandle(void* handle) const;
    // The native window a dialog or popup belongs to: the window's own, else
    // the application's main window's; null when neither has one.
    NativeWindow* findOwnerWindow(const WindowBase* window) const;

    // WindowPlatform's queries that are the same on every window system.
    bool globalInit() override { return true; }
    void globalDeinit() override {}
    GP::Point getMaxClientRectSize() override;
    void disposeFloatingWindows() override;
    DialogImpl* createDialogImpl(Dialog& owner) override;

    // The parts, in the order they were made.
    void registerPart(WindowPart& part);
    void unregisterPart(WindowPart& part);
    const std::vector<WindowPart*>& getParts() const { return m_parts; }
    // The visible part whose client area holds the screen point, the most
    // recently activated first; null for none.
    WindowPart* findPartAt(const GP::Point& screenPoint) const;

    // Keyboard focus: the application is active while one of its windows
    // has the keyboard ('appl' 1 and 2 go to the main loop).
    void onFocusChanged(WindowPart& part, bool focused);
    WindowPart* getFocusPart() const { return m_pFocus; }
    // Parts from the front (the most recently activated) to the back.
    const std::vector<WindowPart*>& getActivationOrder() const { return m_activationOrder; }

    // Who a dialog or a floating window belongs to: the part of the window
    // given, else the part whose event is being handled (the newest such,
    // other than the part itself); nothing when neither exists. When the
    // owner goes, the part is told (ownerGone), so that no modal run or
    // menu outlives the window it was opened for.
    void setOwner(WindowPart& part, const WindowBase* ownerWindow);

    // A running modal dialog blocks the input of every part made before it.
    void beginModal(WindowPart& dialog);
    void endModal(WindowPart& dialog);
    bool isBlockedByModal(const WindowPart& part) const;

protected:
    // Disposes every part (their platform windows are gone).
    void disposeAllParts();

private:
    static bool startChosen(eChoice choice);
    bool routeToFocus(const PlatformEventPosix& event);
    void sendApplicationActivation(bool active);

    std::vector<WindowPart*> m_parts;
    std::vector<WindowPart*> m_activationOrder;
    std::vector<WindowPart*> m_modalParts;
    std::vector<std::pair<WindowPart*, WindowPart*>> m_owners; // part, its owner
    WindowPart* m_pFocus = nullptr;
    bool m_bApplicationActive = false;
    uint64_t m_uLastSerial = 0;
    MainLoopPosix* m_pLoop = nullptr;
    std::vector<MainLoopPosix::Id> m_handlers;
    MainLoopPosix::Id m_deactivationCheck = 0;

    static WindowSystem* s_pCurrent;
    static eChoice s_eRequested;
    static std::string s_strDisplayName;
};

} // namespace QZ::UIA::DETAIL
