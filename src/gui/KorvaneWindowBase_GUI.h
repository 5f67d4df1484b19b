// The stand-alone program's main window: a framed window that hosts the
// product form manager and can fill the screen. Closing it first asks about
// every bank with unsaved edits (the window closes after the last answer),
// then writes what changed of the user's settings files. Full screen keeps the
// window's place and size and covers the screen's client area with it;
// leaving it puts the window back. The window's place is stored when it
// is destroyed ("WindowPosX", "WindowPosY"; the place before full screen
// when it is in full screen), the full-screen state as "FullScreen".
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "uia/src/Services/StandaloneWindow_UIA.h"
#include "xgl/src/Windows/Window_XGL.h"

#include <memory>

namespace QZ::VANE::GUI {

class KorvaneFormManagerBase;

class KorvaneWindowBase : public XGL::Window<UIA::StandaloneWindow> {
public:
    static constexpr const char* kFullScreenKey = "FullScreen";
    static constexpr const char* kPosXKey = "WindowPosX";
    static constexpr const char* kPosYKey = "WindowPosY";

    // Owns the form manager.
    KorvaneWindowBase(XGL::ResourceManager* resources, KorvaneFormManagerBase* formManager);
    ~KorvaneWindowBase() override;

    // Builds the forms, then the platform window at the forms' size; false
    // without a form manager (nothing is made).
    bool create(const UIA::WindowBase::CreateData& data);
    bool getFullScreen() const { return m_bFullScreen; }
    void setFullScreen(bool on);
    void toggleFullScreen() { setFullScreen(!m_bFullScreen); }
    // Back to the state the preference "FullScreen" recorded.
    void restoreFullScreen();
    void showMenu(bool) {}
    bool onEvent(uint32_t event, UIA::EventData* data) override;
    KorvaneFormManagerBase* getKorvaneFormManager() const;

    // Covers the screen with the window and reports the screen's size;
    // false when it cannot.
    virtual bool beginFullScreen(GP::Point& screen);
    virtual void endFullScreen();

private:
    // Asks about the banks with unsaved edits, once; true while the answers
    // are awaited (the window stays until then).
    bool askBeforeClosing();

    bool m_bFullScreen = false;
    bool m_bAskedBeforeClosing = false;
    std::shared_ptr<const bool> m_pLife = std::make_shared<const bool>(true);
    GP::Point m_savedPosition;
    GP::Point m_savedSize;
};

// The product's main window: a KorvaneWindowBase with the product form
// manager.
class KorvaneWindowKV : public KorvaneWindowBase {
public:
    explicit KorvaneWindowKV(XGL::ResourceManager* resources);
};

} // namespace QZ::VANE::GUI
