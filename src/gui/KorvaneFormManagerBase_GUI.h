// The editor window's form manager: the toolkit's form manager plus what the
// product window needs beyond drawing forms. One tooltip at a time (shown
// for one hint owner after 20 timer ticks, below the mouse, inside the
// window), the overlay control with a deferred hide, the user's window size
// and the largest client size the product layout works from, and the
// housekeeping of each event: the GUI thread for host automation, the timer
// tick for the audio class, queued user messages, and the UI database's
// post-event handler after each outermost event. In the stand-alone target
// computer keys become keyboard events for the engine, Escape leaves full
// screen and the window follows layout size changes.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"
#include "src/database/DatabaseOwner_DB.h"
#include "src/gui/Controls/HintHost_GUI.h"
#include "src/gui/HintControl_GUI.h"
#include "xgl/src/Forms/FormManager_XGL.h"

#include <cstdint>

namespace QZ::GP {
class Stream;
}
namespace QZ::UIA {
class WindowBase;
}
namespace QZ::XGL {
class SubFormControl;
}
namespace QZ::VANE::APP {
class KorvaneAppBase;
}

namespace QZ::VANE::GUI {

class HintOwner;

class KorvaneFormManagerBase : public XGL::FormManager, public DB::DatabaseOwner, public HintHost {
public:
    // Timer ticks before a hint shows, and before a hint that could not show
    // is tried again.
    static constexpr int32_t kHintDelayTicks = 20;
    // A new hint's top-left lies this far below the mouse.
    static constexpr int32_t kHintMouseOffset = 20;
    static constexpr int32_t kHintMinSize = 12;
    static constexpr int32_t kHintMaxSize = 300;
    // A shown hint keeps its width when it would shrink by up to this much;
    // one that changes gets this much extra width.
    static constexpr int32_t kHintShrinkTolerance = 10;
    static constexpr int32_t kHintExtraWidth = 5;
    static constexpr uint32_t kKeyEscape = 1;
    static constexpr uint32_t kKeyForwardDelete = 21;

    KorvaneFormManagerBase();
    ~KorvaneFormManagerBase() override;

    bool onEvent(uint32_t event, UIA::EventData* data) override;
    void doLayout(const XGL::Form* form) override;
    void onLayout(const XGL::Form* form) override;
    bool showOverlayControl(XGL::Control& control) override;
    bool hideOverlayControl() override;

    // The product subclass adds its forms first, then calls this.
    virtual void createAndAddForms();
    virtual void onStructureChanged() {}
    void onDatabaseSet() override;
    virtual void save(GP::Stream& stream);
    virtual void load(GP::Stream& stream);
    virtual void initFonts() {}
    // The application's product part; null without an application.
    virtual APP::KorvaneAppBase* getApplicationBase() = 0;
    virtual void arrangeForms() {}
    virtual bool isVerticalResizable() const { return false; }
    // Offers a key no control took to the preset browser (its shortcuts)
    // before the host gets it; true when the browser took it.
    virtual bool promoteKeyboardShortCut(uint32_t event, UIA::EventData* data);

    // The database goes away before the form manager.
    virtual void forgetDatabase() { m_pDatabase = nullptr; }

    void setUserSize(const GP::Point& size);
    const GP::Point& getUserSize() const { return m_userSize; }
    bool areFormsCreated() const { return m_bFormsCreated; }
    UIA::WindowBase* getWindow() const { return getWindowBase(); }
    static XGL::Form* getEmbedded(XGL::SubFormControl* control);
    static void show(XGL::Form* form);
    static void hide(XGL::Form* form);
    // Moves the form's layout rectangle, keeping its own visible size.
    void setPosition(XGL::Form* form, const GP::Point& topLeft);
    const GP::Point& getLastRecognizedMousePosition() const { return m_lastMousePosition; }
    void setMaxClientSize(int16_t width, int16_t height);
    const GP::Point& getMaxClientSize() const { return m_maxClientSize; }
    // The overlay closes after the current outermost event.
    void sheduleHideOverlayControl() { m_bHideOverlayScheduled = true; }
    XGL::Control* getOverlayControl() const { return m_pOverlayControl; }

    // ---- hints
    void setHintControl(HintOwner* owner, bool delayed) override;
    void resetHintControl(HintOwner* owner, bool onlyIfCurrent) override;
    void hideHintControl();
    void updateHintControl() { showHintControl(); }
    HintControl& getHintControl() { return m_hintControl; }
    HintOwner* getHintOwner() const { return m_pHintOwner; }
    int32_t getHintCountdown() const { return m_iHintCountdown; }
    bool isHintShown() const { return m_pOverlayControl == &m_hintControl; }
    // Where a hint goes: a new one at the mouse plus (0, 20), a shown one at
    // its place, sized to optimal, kept inside the container. Answers false
    // when the shown hint keeps its rectangle (unchanged, or narrower by at
    // most 10 pixels at the same place and height); otherwise placed is the
    // new rectangle, 5 pixels wider than the text needs.
    static bool placeHint(const GP::Rect& current, bool shown, const GP::Point& mouse, const GP::Point& optimal,
                          const GP::Point& container, GP::Rect& placed);

    // Nesting depth of onEvent (0 between events).
    int32_t getEventDepth() const { return m_iEventDepth; }

protected:
    // Stores the user size without laying out (the caller lays out later).
    void setUserSizeSilently(const GP::Point& size) { m_userSize = size; }
    // The main window's full-screen state (stand-alone target only).
    virtual bool isMainWindowFullScreen() const;
    virtual void endMainWindowFullScreen();
    // Shows one queued message for the user; a test may record instead.
    virtual void showUserMessage(const char* text);

private:
    // Steps of onEvent; a true answer from handleFirst ends the event
    // before the post-event housekeeping.
    bool onTimerTick(uint32_t event, UIA::EventData* data);
    void onMouseMoved(const UIA::EventData* data);
    bool onKeyEvent(uint32_t event, UIA::EventData* data, bool& skipPostEvent);
    void afterOutermostEvent(uint32_t event, bool skipPostEvent);
    void tickHint();
    void showHintControl();
    void withdrawHint();
    bool isInsideHintOwner(const GP::Point& position) const;
    bool enqueueKeyboardEvent(uint32_t key, bool down);

    GP::Point m_userSize{50, 50};
    bool m_bFormsCreated = false;
    GP::Point m_lastMousePosition;
    int32_t m_iHintCountdown = -1;
    HintOwner* m_pHintOwner = nullptr;
    HintControl m_hintControl;
    XGL::Control* m_pOverlayControl = nullptr;
    bool m_bHideOverlayScheduled = false;
    int32_t m_iEventDepth = 0;
    bool m_bKeyDownConsumed = false;
    GP::Point m_maxClientSize;
};

} // namespace QZ::VANE::GUI
