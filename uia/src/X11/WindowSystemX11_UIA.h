// The window system on an X display: its own connection, watched by the
// main loop; every event read is turned into neutral events for the native
// windows it concerns (input through one translator, the windows' own
// events by each window, desktop drops through the XDND receiver). X errors
// never end the process: protocol errors on the connection are ignored, and
// a lost connection disposes of every window and leaves the layer headless.
// The error handlers of other connections in the process (the host's) are
// kept and still called for their errors.
#pragma once

#include "uia/src/Services/WindowSystem_UIA.h"

#include <chrono>
#include <memory>
#include <vector>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace QZ::UIA::DETAIL {

struct AtomsX11;
class CursorCacheX11;
class InputTranslatorX11;
class KeyboardLayoutX11;
class NativeWindowX11;
class XdndReceiverX11;

class WindowSystemX11 : public WindowSystem {
public:
    // The window system on the display (null: $DISPLAY); null when it
    // cannot be opened.
    static std::unique_ptr<WindowSystem> open(const char* displayName);
    ~WindowSystemX11() override;

    bool isHeadless() const override { return false; }
    std::unique_ptr<NativeWindow> createWindow(const NativeWindowSpec& spec) override;
    std::unique_ptr<NativeWindow> adoptWindow(void* handle) override;
    GP::Rect getScreenRect() override;
    const KeyboardLayout* getKeyboardLayout() override;
    uint32_t getModifierKeys() override;
    uint32_t getMouseButtons() override;
    void setCursorPos(const GP::Point& position) override;

    // --- The native windows' side ------------------------------------------
    Display* getDisplay() const { return m_pDisplay; }
    const AtomsX11& getAtoms() const { return *m_pAtoms; }
    CursorCacheX11& getCursors() { return *m_pCursors; }
    // The 24-bit true-colour visual, its depth and colormap for own windows.
    void* getVisual() const { return m_pVisual; }
    int getDepth() const { return m_nDepth; }
    unsigned long getColormap() const { return m_uColormap; }
    bool hasWindowManager() const { return m_bWindowManager; }
    // The connection is gone: no request may be made on it any more.
    bool isLost() const { return m_bLost; }
    void addNative(NativeWindowX11& native);
    void removeNative(NativeWindowX11& native);
    // Xlib reads what the server sent whenever it waits (for a reply, or to
    // write a full buffer), so events may wait in the connection's queue
    // where the main loop does not see them: they are dispatched on the
    // next round. Called after every request made outside the dispatch.
    void afterRequests();
    // The connection broke: every window is disposed of on the next round
    // and the layer goes on headless.
    void onConnectionLost();
    // The window system on the connection, if it is this process's one.
    static WindowSystemX11* findByDisplay(Display* display);

private:
    explicit WindowSystemX11(Display* display);

    void dispatchPending();
    void dispatch(XEvent& event);
    // Delivers an event to the listeners of the natives of the window;
    // true when one handled it.
    bool deliver(unsigned long window, const NativeEvent& event);
    // The pointer's modifier and button mask (0 once the display is lost),
    // asked of the server at most once per kPointerStateLife and again after
    // any event. Every change of the buttons or keys over the editor comes as
    // an event, so between events the state holds; the life only bounds how
    // long a change made elsewhere (a key pressed over another window) goes
    // unseen. At rest the panels' ticks ask two round trips a second, not 25.
    unsigned int queryPointerState();
    static constexpr std::chrono::milliseconds kPointerStateLife{500};

    Display* m_pDisplay;
    std::unique_ptr<AtomsX11> m_pAtoms;
    std::unique_ptr<CursorCacheX11> m_pCursors;
    std::unique_ptr<InputTranslatorX11> m_pInput;
    std::unique_ptr<KeyboardLayoutX11> m_pLayout;
    std::unique_ptr<XdndReceiverX11> m_pXdnd;
    void* m_pVisual = nullptr;
    int m_nDepth = 24;
    unsigned long m_uColormap = 0;
    bool m_bOwnColormap = false;
    bool m_bWindowManager = false;
    bool m_bLost = false;
    int m_nDescriptor = -1;
    MainLoopPosix* m_pEventLoop = nullptr;
    MainLoopPosix::Id m_drainTimer = 0;
    std::vector<NativeWindowX11*> m_natives;
    unsigned int m_uPointerState = 0;
    std::chrono::steady_clock::time_point m_pointerStateTime;
    bool m_bPointerStateKnown = false;

    static WindowSystemX11* s_pInstance;
};

} // namespace QZ::UIA::DETAIL
