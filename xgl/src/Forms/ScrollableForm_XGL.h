// A form whose content may be larger than the area it is shown in: the
// form's optimal size is the content size, its visible rectangle the area
// it occupies in its container, and a skinned scroll pane decides which
// part of the content is seen. Events reaching the content are moved into
// content coordinates, drawing is shifted by the origin and clipped to the
// work area, and the bars are drawn on top.
#pragma once

#include "xgl/src/Detail/ScrollablePane_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

namespace QZ::XGL {

class ScrollableForm : public Form, public DETAIL::ScrollablePane {
public:
    static constexpr uint32_t kTrackColor = 0xFFB0B0B0;

    ScrollableForm();
    ~ScrollableForm() override = default;

    bool onEvent(uint32_t event, UIA::EventData* data) override;
    void resize(const GP::Point& size) override;
    GP::Point getVisibleSize() const override;
    void setVisibleSize(const GP::Point& size) override;
    void setOptimalSize(const GP::Point& size) override;
    bool getOpaqueRegion(GP::Region& out) const override;
    bool init() override;
    void deInit() override;
    void invalidate(uint32_t aspects) override;
    bool getInvalidRegion(GP::Region& out, uint32_t aspects) override;
    void resetInvalidRegion() override;
    bool onDraw(UIA::Picture& picture, const GP::Region& update) override;
    void translatePointToScreen(GP::Point& point) const override;
    void translatePointToWindow(GP::Point& point) const override;
    void translateRectToScreen(GP::Rect& rect) const override;
    void translateRectToWindow(GP::Rect& rect) const override;
    Control* getAutomationControlUnderPoint(const GP::Point& point, int& automationID) override;

    // Pane hooks.
    using Form::setMouseCapture;
    void setMouseCapture() override;
    bool hasMouseCapture() const override { return m_bMouseCaptured; }
    bool releaseMouseCapture() override;
    void setTimer(uint32_t, uint32_t) override {}
    void deleteTimer(uint32_t) override {}
    void getTotalSize(int& width, int& height) const override;
    void recalcLayout() override;
    void invalidateScrollablePane() override { invalidate(0); }
    bool setPanelItemPictureID(DETAIL::PanelItem& item, uint32_t pictureID) override;

    const GP::Rect& getVisibleRect() const { return m_rVisible; }

protected:
    void onLayoutControls(const GP::Point& oldSize) override;
    // Offers a pointer event inside the work area to the content's controls
    // (in content coordinates) without the pane seeing it; true when a
    // control took it. A form that scrolls on the wheel asks this first, so
    // a knob under the pointer turns instead.
    bool offerToContent(uint32_t event, UIA::MouseEventData* data);

private:
    // Sends a mouse-left notice so that the control under the mouse lets go.
    void sendMouseLeft(const UIA::MouseEventData& at);
    // Passes a positioned event to the form in content coordinates.
    template <class Record> bool sendShifted(uint32_t event, Record* data);

    GP::Rect m_rVisible{0, 0, 200, 150};
    bool m_bMouseCaptured = false;
    // Mirrors the form's whole-form-invalid state (set by invalidate, cleared
    // by resetInvalidRegion; a new form starts wholly invalid).
    bool m_bWholeInvalid = true;
};

} // namespace QZ::XGL
