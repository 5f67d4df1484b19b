// A control with simply drawn scroll bars: a draw area inside its rectangle,
// a vertical and a horizontal bar that appear when the content does not fit,
// draggable handles, tracks that page while held, and the mouse wheel.
// Subclasses give the content size and draw their content in the draw area
// shifted by the scroll offset, then call this class's onDraw for the bars.
#pragma once

#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Detail/ScrollBarParts_XGL.h"

namespace QZ::XGL {

class ScrollablePaneControl : public Control {
public:
    static constexpr int32_t kMinHandleLength = 4;
    static constexpr int32_t kPageRepeatTicks = 5; // timer events between page steps
    static constexpr double kPageShare = 0.85;     // a page step is this share of the draw area

    ScrollablePaneControl() = default;

    bool onEvent(uint32_t event, UIA::EventData* data) override;
    void onInit(Form* form) override;
    using Control::onDraw;
    void onDraw(UIA::Picture& picture) override;

    virtual void getTotalSize(int& width, int& height) = 0;
    virtual int getLineHeight() const { return 1; }
    virtual bool zoomRequestHorz(float relative);
    virtual bool zoomRequestVert(float relative);
    virtual void finishZoom() {}

    void calcDrawArea();
    void setScrollOffset(GP::Point offset);
    GP::Point getScrollOffset() const { return {m_iOffsetX, m_iOffsetY}; }
    const GP::Rect& getDrawArea() const { return m_rDrawArea; }
    int getScrollBarOffset() const { return m_iBarWidth + m_iBorder; }
    void getPercentVisible(float& horizontal, float& vertical);
    bool isHorzScrollbarVisible() const { return m_bHorzShown; }
    bool isVertScrollbarVisible() const { return m_bVertShown; }
    const GP::Rect& getHorzTrack() const { return m_rHorzTrack; }
    const GP::Rect& getVertTrack() const { return m_rVertTrack; }
    const GP::Rect& getHorzHandle() const { return m_rHorzHandle; }
    const GP::Rect& getVertHandle() const { return m_rVertHandle; }
    void setAlwaysShowScrollbars(bool horizontal, bool vertical);
    void setWheelAxis(int32_t axis) { m_iWheelAxis = axis; }
    uint32_t getBarColor() const { return m_uBarColor; }
    void setBarColor(uint32_t colour) { m_uBarColor = colour; }
    uint32_t getBackgroundColor() const { return m_uBackgroundColor; }
    void setBackgroundColor(uint32_t colour) { m_uBackgroundColor = colour; }

protected:
    void drawScrollBars(UIA::Picture& picture);
    void drawScrollBar(UIA::Picture& picture, const GP::Rect& rect);
    void drawScrollHandle(UIA::Picture& picture, const GP::Rect& rect);

private:
    bool LButtonDown(GP::Point point, bool shift, bool command);
    bool LButtonUp();
    bool MouseMove(GP::Point point, bool shift);
    bool MouseWheel(int16_t delta, bool shift, bool command);
    // Computes the tracks and handles from the draw area, content and offset.
    void layoutBars();
    void startPaging(GP::Point click, int32_t step, bool vertical);
    void onRepeatTick();
    bool endPaging();

    bool m_bAlwaysShowHorz = false;
    bool m_bAlwaysShowVert = false;
    bool m_bHorzShown = false;
    bool m_bVertShown = false;
    float m_fFineDragX = 0.1f; // handle-drag speed while shift is held
    float m_fFineDragY = 0.1f;
    int32_t m_iWheelAxis = 1; // 1 vertical (shift: horizontal), 0 horizontal (shift: vertical)
    int32_t m_iBarWidth = 12;
    int32_t m_iBorder = 3; // draw-area inset and gap to a bar
    GP::Rect m_rHorzTrack, m_rVertTrack, m_rHorzHandle, m_rVertHandle;
    bool m_bHorzDrag = false;
    bool m_bVertDrag = false;
    DETAIL::ScrollDragAnchor m_drag;
    uint32_t m_uBackgroundColor = 0xFFD0D0E0;
    uint32_t m_uBarColor = 0xFF516861;
    bool m_bRepeatActive = false;
    bool m_bRepeatVertical = false;
    int32_t m_iRepeatStep = 0;
    int32_t m_iClickX = 0, m_iClickY = 0;
    int32_t m_iRepeatCountdown = 0;
    GP::Rect m_rDrawArea;
    int32_t m_iOffsetX = 0, m_iOffsetY = 0;
};

} // namespace QZ::XGL
