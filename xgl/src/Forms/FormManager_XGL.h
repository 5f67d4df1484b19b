// The top-level form container of one window or dialog: the bridge between
// the window and the toolkit. It keeps the window picture that forms draw
// into during a paint, turns the forms' invalid regions into invalid
// rectangles of the window on every frame tick, draws the forms for the
// paint's update region, holds the overlay form above all forms, the
// selected and key-focus controls of the window, the hint countdowns, and
// keeps the window's size in line with the forms' extent.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "xgl/src/Forms/FormContainer_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <cstdint>
#include <memory>
#include <string>

namespace QZ::UIA {
class CGPicture;
class DeviceContext;
class WindowBase;
} // namespace QZ::UIA

namespace QZ::XGL {

class FormManager : public FormContainer {
public:
    // An update region with more rectangles than this is drawn whole.
    static constexpr uint32_t kMaxUpdateRects = 200;

    // The pass's action: marks each rectangle for repaint in the window.
    struct tInvalidRgn {
        UIA::WindowBase* window;
        void operator()(const GP::Rect& rect) const;
    };

    static int32_t s_iHintShowTimeoutReset;
    static int32_t s_iHintUpdateTimeoutReset;
    static GP::Point s_ptHintCtrlOfs;

    FormManager();
    ~FormManager() override;

    bool sendEvent(uint32_t event, UIA::EventData* data) override;
    // Rest: see restsThisTick.
    static constexpr uint32_t kRestAfterTicks = 50;
    static constexpr uint32_t kRestingTickEvery = 4;
    void doLayout(const Form* form) override;
    void onLayout(const Form* form) override;
    void onFrameTimer(UIA::EventData* data) override;

    // --- Links ------------------------------------------------------------
    void setManagerContainer(ManagerContainer* container) { m_pManagerContainer = container; }
    ManagerContainer* getManagerContainer() const override { return m_pManagerContainer; }
    UIA::WindowBase* getWindowBase() const;
    UIA::CGPicture* getDrawPicture() const { return m_pWindowPicture.get(); }

    // --- Reports from forms -------------------------------------------------
    void onControlEnableChanged(const Control& control) override;
    void onControlVisibleChanged(const Control& control) override;
    void onControlSelected(const Control& control, const Form& form, bool selected) override;
    void onControlKeyFocusChanged(const Control& control, bool focus) override;
    bool setMouseCapture(Form& form) override;
    bool releaseMouseCapture() override;
    void setCursor(Form& form, void* cursor) override;
    void resetCursor() override;
    void resetKeyFocusControl() override;
    void forgetControl(const Control& control) override;

    // --- Selection and key focus ------------------------------------------
    void setSelectedControl(const Control& control, const Form& form);
    void updateSelectedControl(const Control& control);
    void resetSelectedControl();
    const Control* getSelectedControl() const { return m_pSelectedControl; }
    const Form* getSelectedForm() const { return m_pSelectedForm; }
    const Control* getKeyFocusControl() const { return m_pKeyFocusControl; }

    // --- Coordinates ----------------------------------------------------------
    bool translateRectFormToContainer(const Form& form, GP::Rect& rect) override;
    bool translatePointFormToContainer(const Form& form, GP::Point& point) override;
    bool translatePointContainerToForm(const Form& form, GP::Point& point) override;
    bool translateRectFormToScreen(const Form& form, GP::Rect& rect) override;
    bool translateRectFormToWindow(const Form& form, GP::Rect& rect) override;
    bool translatePointFormToScreen(const Form& form, GP::Point& point) override;
    bool translatePointFormToWindow(const Form& form, GP::Point& point) override;

    // --- Drawing ----------------------------------------------------------------
    // Draws the forms into the picture for the update region of the device
    // context attached to it (all of them when it has none).
    bool onDraw(UIA::CGPicture& picture, bool unused);
    // The invalidation pass with the window as action.
    bool onInvalidate(bool incremental);
    // The pass: the forms' invalid regions (incremental) or the whole forms
    // become rectangles handed to the action; false during a layout.
    template <class tAction>
    bool onDrawImpl(bool incremental, const tAction& action);
    virtual void postOnDraw(UIA::DeviceContext* dc);

    // --- Size -------------------------------------------------------------------
    virtual void onWindowSizeChanged(const GP::Point& size, bool created);
    bool setAvoidPictureShrink(bool avoid, const GP::Point* size);

    // --- Overlay ----------------------------------------------------------------
    virtual bool showOverlayControl(Control& control);
    virtual bool hideOverlayControl();
    Form& getOverlayForm() { return m_overlayForm; }
    virtual void calcPopupSpace(GP::Point& space, const GP::Point& position, const GP::Point& size);

    // --- Hints ------------------------------------------------------------------
    void setHintsEnabled(bool enabled);
    bool getHintsEnabled() const { return m_bHintsEnabled; }
    virtual void showHint(const GP::Point& position, const std::string& text, bool firstShow);
    virtual void hideHint();
    virtual bool isHintVisible() const;
    int32_t getHintShowCountdown() const { return m_iHintShowCountdown; }
    const GP::Point& getHintPosition() const { return m_hintPosition; }

    // The number of rectangles a region consists of.
    static uint32_t countRects(const GP::Region& region);

protected:
    bool onEvent(uint32_t event, UIA::EventData* data) override;

private:
    bool onWindowEvent(uint32_t event, UIA::EventData* data);
    // Asks the form under the last mouse position for its hint text.
    bool queryHint(std::string& text);
    void cancelHint();
    void clearSelection();
    bool hasSingleResizableForm() const;

    // The invalidation count the last frame tick's pass started from.
    uint64_t m_uPassedInvalidations = ~uint64_t(0);
    // Resting: once kRestAfterTicks frame ticks (two seconds) went by with
    // nothing invalidated (ambient displays aside) and no input, only every
    // kRestingTickEvery-th tick reaches the forms (the controls' polls, the
    // meters, the panels' own timers) until something invalidates or the
    // user acts. A change the engine made (a host value, a meter that
    // starts to move) shows within kRestingTickEvery ticks; an editor at
    // rest wakes four times less often.
    bool restsThisTick();
    void wakeUp();
    uint64_t m_uRestStamp = ~uint64_t(0);
    uint32_t m_uQuietTicks = 0;
    uint32_t m_uRestPhase = 0;
    bool m_bWindowSizeSync = true;
    bool m_bAvoidPictureShrink = false;
    uint32_t m_uMaxUpdateRects = kMaxUpdateRects;
    ManagerContainer* m_pManagerContainer = nullptr;
    std::unique_ptr<UIA::CGPicture> m_pWindowPicture;
    bool m_bLayingOut = false;
    const Form* m_pSelectedForm = nullptr;
    const Control* m_pSelectedControl = nullptr;
    Control* m_pKeyFocusControl = nullptr;
    Form m_overlayForm;
    uint32_t m_uOverlayControlID = 0;
    bool m_bHintsEnabled = false;
    GP::Point m_lastMousePosition;
    GP::Point m_hintPosition;
    int32_t m_iHintShowCountdown = -1;
    int32_t m_iHintUpdateCountdown = -1;
};

} // namespace QZ::XGL

namespace QZ::XGL {

template <class tAction>
bool FormManager::onDrawImpl(bool incremental, const tAction& action)
{
    if (m_iLayoutGuard > 0)
        return false;
    struct Counted {
        int32_t& counter;
        ~Counted() { --counter; }
    } counted{++m_iLayoutGuard};
    // What the overlay invalidated (container coordinates) is consumed
    // whether it shows or not: forms below it must repaint there.
    GP::Region overlay;
    m_overlayForm.getInvalidRegion(overlay, 0);
    GP::Region collected = overlay;
    GP::Region part;
    GP::Region moved;
    for (uint32_t i = 0; i < getFormCount(); ++i) {
        Form* form = getFormAtIndex(i);
        if (!form->isVisible())
            continue;
        if (form->getORBMode() == Form::eORBCached && form->isOptDataDirty())
            form->recalcOptData();
        const GP::Rect& layout = getFormLayout(form)->layout;
        GP::Point origin;
        translatePointFormToContainer(*form, origin);
        const GP::Rect area = layout.isEmpty() ? GP::Rect() : GP::Rect(0, 0, layout.getWidth(), layout.getHeight());
        if (incremental) {
            form->getInvalidRegion(part, 0);
            if (!overlay.isEmpty()) {
                moved = overlay;
                moved.moveBy(-origin.x, -origin.y);
                GP::Region::add(part, part, moved);
                GP::Region::intersect(part, part, GP::Region(area));
            }
            if (part.isEmpty())
                continue;
            if (countRects(part) > m_uMaxUpdateRects) {
                const GP::Rect bounds = part.getBounds(); // a copy: assigning clears the region first
                part = bounds;
            }
        } else {
            form->resetInvalidRegion();
            if (area.isEmpty())
                continue;
            part = area;
        }
        part.moveBy(origin.x, origin.y);
        for (const GP::Rect& r : part)
            action(r);
        GP::Region::add(collected, collected, part);
    }
    if (m_overlayForm.isVisible())
        for (const GP::Rect& r : collected)
            action(r);
    return true;
}

} // namespace QZ::XGL
