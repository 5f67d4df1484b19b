// Skinned scroll bars for an owner that shows more content than fits into
// its rectangle: the scroll origin, the layout of the bars and the work
// area, mouse, wheel and timer handling, and drawing over the owner's
// picture. A mix-in: the owner implements the hooks (capture, timers,
// content size, redraw, picture loading) and passes its events through
// handleScrollablePaneEvent.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"
#include "xgl/src/Detail/PanelItem_XGL.h"
#include "xgl/src/Detail/ScrollBarParts_XGL.h"

#include <cstdint>

namespace QZ::GP {
class Region;
class Stream;
} // namespace QZ::GP

namespace QZ::UIA {
class EventData;
class Picture;
} // namespace QZ::UIA

namespace QZ::XGL {

class PictureManager;
class ResourceManager;

namespace DETAIL {

// The five setters and four getters of one of the pane's panels, named after it.
#define QZ_XGL_PANE_PANEL_ACCESSORS(Name, index)                                                                   \
    bool set##Name##DrawMode(eDrawMode mode) { return setPanelDrawMode(index, mode); }                             \
    bool set##Name##Color(uint32_t colour) { return setPanelColor(index, colour); }                               \
    bool set##Name##PictureID(uint32_t id) { return setPanelPictureID(index, id); }                                \
    bool set##Name##PanelPropertiesFrom(const PanelItem& item) { return setPanelPropertiesFrom(index, item); }     \
    void set##Name##ExternalPicture(UIA::Picture* picture, PictureManager*) { setPanelExternalPicture(index, picture); } \
    eDrawMode get##Name##DrawMode() const { return m_panels[index].item.getDrawMode(); }                           \
    uint32_t get##Name##Color() const { return m_panels[index].item.getColor(); }                                 \
    UIA::Picture* get##Name##Picture() const { return m_panels[index].item.getPicture(); }                        \
    uint32_t get##Name##PictureID() const { return m_panels[index].item.getPictureID(); }

// The origin is 0 at the start of the content and negative further on. The owner must call
// recalcLayout when its rectangle or content size changes, since nothing here watches either of
// them.
class ScrollablePane {
public:
    // These numbers and those of eScrollBarVisibility go into the record as they stand, so
    // changing them would change the meaning of saved data.
    enum eLayout : uint32_t { eLayoutNone = 0, eLayoutScrollButtons = 1, eLayoutZoomButtons = 2 };
    enum eScrollBarVisibility : uint32_t { eVisibleNever = 0, eVisibleWhenNeeded = 1, eVisibleAlways = 2 };
    enum eNavButtonsPosition : uint32_t { eNavDefault = 0, eNavStart = 1, eNavEnd = 2, eNavSplit = 3 };
    // The order matters twice: read and write walk the panels in it, and initScrollablePane treats
    // all panels before eCorner alike.
    enum ePanel : uint32_t {
        eHorzHandle,
        eHorzTrack,
        eVertHandle,
        eVertTrack,
        eHorzLeftButton,  // scroll left or zoom in
        eHorzRightButton, // scroll right or zoom out
        eVertUpButton,    // scroll up or zoom in
        eVertDownButton,  // scroll down or zoom out
        eCorner,
        ePanelCount,
    };
    // Comparisons depend on this numbering. Modes 3 to 10 run the repeat timer, and modes from 3
    // upwards end with a redraw.
    enum eWorkMode : uint32_t {
        eWorkNone = 0,
        eWorkDragHorz = 1,
        eWorkDragVert = 2,
        eWorkButtonLeft = 3,
        eWorkButtonRight = 4,
        eWorkButtonUp = 5,
        eWorkButtonDown = 6,
        eWorkPageLeft = 7,
        eWorkPageRight = 8,
        eWorkPageUp = 9,
        eWorkPageDown = 10,
        eWorkZoomInHorz = 11,
        eWorkZoomOutHorz = 12,
        eWorkZoomInVert = 13,
        eWorkZoomOutVert = 14,
    };

    // Comes first in the record; read refuses any other value.
    static constexpr uint32_t kRecordVersion = 1;
    static constexpr int32_t kRepeatDelay = 10;       // timer events before a held button repeats
    static constexpr uint32_t kForegroundColor = 0xFF516861;

    explicit ScrollablePane(const GP::Rect& ownerRect);

    // Unless noClamp is set, limits each coordinate to the range from work size minus total size
    // up to 0. Redraws only if the origin changed.
    virtual void setOrigin(GP::Point origin, bool noClamp);
    virtual void setMouseCapture() = 0;
    virtual bool hasMouseCapture() const = 0;
    virtual bool releaseMouseCapture() = 0;
    // The pane asks for timer 0 with a period of 1 and counts the events itself, so the owner has
    // to pass them on as eEvtTimer.
    virtual void setTimer(uint32_t timerID, uint32_t period) = 0;
    virtual void deleteTimer(uint32_t timerID) = 0;
    // Size of the whole content in the units of the work area. It is asked for again on each
    // layout, clamp and drag move, so the answer must be current.
    virtual void getTotalSize(int& width, int& height) const = 0;
    // Distance of one button step or one wheel unit; page steps use the work area instead.
    virtual int getLineHeight() const { return 10; }
    virtual int getColumnWidth() const { return 10; }
    // Also pulls the origin back into range and updates the handles. It does not ask for a redraw,
    // which is left to the caller.
    virtual void recalcLayout();
    virtual void recalcScrollbarHandles();
    virtual void invalidateScrollablePane() = 0;
    // Returning true makes the pane lay itself out and redraw, so it should mean that the item
    // changed.
    virtual bool setPanelItemPictureID(PanelItem& item, uint32_t pictureID) = 0;
    virtual void drawScrollBar(UIA::Picture& picture, bool vertical);
    virtual void drawButtons(UIA::Picture& picture, bool vertical);
    virtual void drawRightBottom(UIA::Picture& picture);
    // Called for the mouse moves of a zoom drag; true asks for a redraw.
    virtual bool zoomRequestHorz(float relative);
    virtual bool zoomRequestVert(float relative);
    // This hook and the next three run when the press on a zoom button ends, not when it begins.
    virtual bool zoomInHorz();
    virtual bool zoomOutHorz();
    virtual bool zoomInVert();
    virtual bool zoomOutVert();
    // Called at the end of a zoom drag, after the capture has been given back.
    virtual void finishZoom() {}

    // Fits the panels to their pictures, derives the minimum handle lengths and lays out. Call it
    // after read or applyStaticDefaultSetup, which do no full layout themselves.
    void initScrollablePane(ResourceManager* manager);
    void deInitScrollablePane(ResourceManager* manager);
    // True means that the bars have used the event; false leaves it to the owner.
    bool handleScrollablePaneEvent(uint32_t event, UIA::EventData* data);
    void drawScrollablePane(UIA::Picture& picture, const GP::Region& update);
    void getPercentVisible(float& horizontal, float& vertical) const;
    bool read(GP::Stream& stream);
    bool write(GP::Stream& stream) const;
    void applyStaticDefaultSetup();
    static void initStatic() {}
    static void deInitStatic() {}

    GP::Point getOrigin() const { return {m_iOriginX, m_iOriginY}; }
    const GP::Rect& getWorkArea() const { return m_rWorkArea; }
    bool isHorzScrollbarVisible() const { return m_bHorzShown; }
    bool isVertScrollbarVisible() const { return m_bVertShown; }
    uint32_t getWorkMode() const { return m_uWorkMode; }
    // Keeps its last value while the bar is hidden, so check the visibility first.
    const GP::Rect& getPanelRect(ePanel panel) const { return m_panels[panel].rect; }
    // The pane borders as left, top, right and bottom in x1, y1, x2, y2.
    const GP::Rect& getPaneBorders() const { return m_paneBorders; }
    int getScrollbarWidth() const { return m_panels[eVertTrack].rect.getWidth(); }

    void setLayout(eLayout layout) { setAndLayout(m_eLayout, layout); }
    void setVertScrollbarVisibility(eScrollBarVisibility v) { setAndLayout(m_eVertVisibility, v); }
    void setHorzScrollbarVisibility(eScrollBarVisibility v) { setAndLayout(m_eHorzVisibility, v); }
    void setBottomRightVisibility(eScrollBarVisibility v) { setAndLayout(m_eCornerVisibility, v); }
    void setNavButtonsPosition(eNavButtonsPosition p) { setAndLayout(m_eNavPosition, p); }
    // By its effect this is the gap between the buttons and between button and track; the work
    // area does not depend on it.
    void setSBWorkAreaDist(int gap) { setNonNegative(m_iButtonGap, gap); }
    int getSBWorkAreaDist() const { return m_iButtonGap; }
    void setSBBorderLeft(int v) { setNonNegative(m_sbBorders.x1, v); }
    void setSBBorderTop(int v) { setNonNegative(m_sbBorders.y1, v); }
    void setSBBorderRight(int v) { setNonNegative(m_sbBorders.x2, v); }
    void setSBBorderBottom(int v) { setNonNegative(m_sbBorders.y2, v); }
    void setPaneBorderLeft(int v) { setNonNegative(m_paneBorders.x1, v); }
    void setPaneBorderTop(int v) { setNonNegative(m_paneBorders.y1, v); }
    void setPaneBorderRight(int v) { setNonNegative(m_paneBorders.x2, v); }
    void setPaneBorderBottom(int v) { setNonNegative(m_paneBorders.y2, v); }
    void setWorkAreaBorderLeft(int v) { setNonNegative(m_workBorders.x1, v); }
    void setWorkAreaBorderTop(int v) { setNonNegative(m_workBorders.y1, v); }
    void setWorkAreaBorderRight(int v) { setNonNegative(m_workBorders.x2, v); }
    void setWorkAreaBorderBottom(int v) { setNonNegative(m_workBorders.y2, v); }
    void setSBBordersAll(int v);
    void setPaneBordersAll(int v);
    void setWorkAreaBordersAll(int v);
    void setScrollbarWidthAndRecalc(int width);
    void setSBHandleOffset(GP::Point offset);
    void setScrollbarWidth(int width);
    void setScrollbarFGColor(uint32_t colour);
    void setScrollbarFGDrawMode(eDrawMode mode);
    void setScrollbarBGColor(uint32_t colour);
    void setScrollbarBGDrawMode(eDrawMode mode);

    QZ_XGL_PANE_PANEL_ACCESSORS(HorzScrollbarFG, eHorzHandle)
    QZ_XGL_PANE_PANEL_ACCESSORS(HorzScrollbarBG, eHorzTrack)
    QZ_XGL_PANE_PANEL_ACCESSORS(VertScrollbarFG, eVertHandle)
    QZ_XGL_PANE_PANEL_ACCESSORS(VertScrollbarBG, eVertTrack)
    QZ_XGL_PANE_PANEL_ACCESSORS(HorzZISLBtn, eHorzLeftButton)
    QZ_XGL_PANE_PANEL_ACCESSORS(HorzZOSRBtn, eHorzRightButton)
    QZ_XGL_PANE_PANEL_ACCESSORS(VertZISUBtn, eVertUpButton)
    QZ_XGL_PANE_PANEL_ACCESSORS(VertZOSDBtn, eVertDownButton)
    QZ_XGL_PANE_PANEL_ACCESSORS(BottomRightArea, eCorner)

    // The navigation position of panes whose own position is eNavDefault.
    static eNavButtonsPosition s_eDefaultNavButtonsPosition;
    // The pane whose setup applyStaticDefaultSetup copies.
    static ScrollablePane* s_pScrollablePaneDefaultSetup;

protected:
    ScrollablePane(const ScrollablePane&) = delete;
    ScrollablePane& operator=(const ScrollablePane&) = delete;
    // Protected and not virtual: a pane is destroyed as its owner's own type, not through a
    // ScrollablePane pointer.
    ~ScrollablePane() = default;

private:
    // The look of a panel together with its place, in the same coordinates as the owner's
    // rectangle.
    struct Panel {
        PanelItem item;
        GP::Rect rect;
    };

    bool setPanelDrawMode(uint32_t panel, eDrawMode mode);
    bool setPanelColor(uint32_t panel, uint32_t colour);
    bool setPanelPictureID(uint32_t panel, uint32_t id);
    bool setPanelPropertiesFrom(uint32_t panel, const PanelItem& item);
    void setPanelExternalPicture(uint32_t panel, UIA::Picture* picture);
    bool relayoutIf(bool changed);
    // Compares first, so setting the same value again costs no layout. T is deduced from both
    // arguments, which must therefore have exactly the same type.
    template <class T> void setAndLayout(T& field, T value)
    {
        if (field != value) {
            field = value;
            recalcLayout();
            invalidateScrollablePane();
        }
    }
    void setNonNegative(int32_t& field, int value);

    void placeButtons(bool vertical);
    bool startWorkMode(GP::Point point, uint32_t modifiers);
    bool pressOnBar(GP::Point point, uint32_t modifiers, bool vertical);
    void startScrolling(uint32_t mode);
    void onRepeatTimer();
    bool onMouseMove(GP::Point point, uint32_t modifiers);
    bool endWorkMode();
    void onMouseWheel(int32_t delta, uint32_t modifiers);
    // Goes through the clamping path of setOrigin; positive steps lead back to the start of the
    // content.
    void scrollBy(int32_t dx, int32_t dy) { setOrigin({m_iOriginX + dx, m_iOriginY + dy}, false); }

    // A reference, not a copy: the rectangle must outlive the pane, and recalcLayout reads its
    // current value.
    const GP::Rect& m_rOwner;
    Panel m_panels[ePanelCount];
    GP::Rect m_sbBorders{3, 3, 3, 3}; // scroll-bar borders left, top, right, bottom
    int32_t m_iButtonGap = 3;
    // Insets the handle on both sides, x along the bar and y across it. A bar 12 thick with y at 2
    // leaves a handle 8 thick.
    GP::Point m_handleOffset{2, 2};
    eLayout m_eLayout = eLayoutNone;
    eScrollBarVisibility m_eVertVisibility = eVisibleWhenNeeded;
    eScrollBarVisibility m_eHorzVisibility = eVisibleWhenNeeded;
    eScrollBarVisibility m_eCornerVisibility = eVisibleWhenNeeded;
    eNavButtonsPosition m_eNavPosition = eNavDefault;
    uint32_t m_uWheelAxis = 1; // 1 vertical, 2 horizontal, other: no wheel
    float m_fFineDragX = 0.1f; // handle-drag speed while shift is held
    float m_fFineDragY = 0.1f;
    // Set by recalcLayout; clamping, paging and handle lengths are based on it.
    GP::Rect m_rWorkArea;
    int32_t m_iOriginX = 0, m_iOriginY = 0;
    uint32_t m_uWorkMode = eWorkNone;
    // Decided by recalcLayout. While a flag is false, the rectangles of that bar may be out of
    // date.
    bool m_bHorzShown = false, m_bVertShown = false;
    // Started by pressOnBar and used only while a drag mode is active.
    ScrollDragAnchor m_drag;
    // Step of a held button or page press, fixed at the press and added again on each repeat.
    int32_t m_iRepeatDX = 0, m_iRepeatDY = 0;
    int32_t m_iClickX = 0, m_iClickY = 0;
    // Timer events left until the next repeat: kRepeatDelay at the press, then 1.
    int32_t m_iRepeatCountdown = 0;
    // Lower limits for the handle lengths; initScrollablePane replaces them to suit the handle
    // pictures.
    uint32_t m_uMinHandleHorz = 4, m_uMinHandleVert = 4;
    GP::Rect m_paneBorders{0, 0, 0, 0}; // left, top, right, bottom
    GP::Rect m_workBorders{0, 0, 0, 0};
};

#undef QZ_XGL_PANE_PANEL_ACCESSORS

} // namespace DETAIL
} // namespace QZ::XGL
