/*
 * Works out where the scroll bars, their buttons, the corner and the remaining work area lie
 * inside an owner's rectangle, and turns mouse, wheel and timer events into changes of the scroll
 * origin. recalcLayout decides which bars show, cuts the buttons out of the tracks and ends in
 * recalcScrollbarHandles, which derives the handles from origin and content size. A press sets
 * m_uWorkMode, later moves and timer events act on that mode, and endWorkMode clears it. Scrolling
 * goes through setOrigin. Hit tests and drawing use the rectangles of the last layout, so a layout
 * must come first.
 */
#include "xgl/src/Detail/ScrollablePane_XGL.h"

#include "gp/src/Common/Region_GP.h"
#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Detail/ScrollBarParts_XGL.h"
#include "xgl/src/Init_XGL.h"

#include <algorithm>

namespace QZ::XGL::DETAIL {

namespace {

// The pane whose setup new panes may copy: its hooks do nothing.
class StaticScrollablePaneInitializer final : public ScrollablePane {
public:
    StaticScrollablePaneInitializer() : ScrollablePane(m_rEmpty) {}
    void setMouseCapture() override {}
    bool hasMouseCapture() const override { return false; }
    bool releaseMouseCapture() override { return true; }
    void setTimer(uint32_t, uint32_t) override {}
    void deleteTimer(uint32_t) override {}
    // Leaves both arguments as they came, so callers in the base class set them to 0 first and
    // then read an empty content size.
    void getTotalSize(int&, int&) const override {}
    void invalidateScrollablePane() override {}
    bool setPanelItemPictureID(PanelItem& item, uint32_t id) override { return item.setPictureID(id); }

private:
    static const GP::Rect m_rEmpty;
};

const GP::Rect StaticScrollablePaneInitializer::m_rEmpty;
StaticScrollablePaneInitializer s_staticPaneSetup;

bool paneRegionMeets(const GP::Region& region, const GP::Rect& rect)
{
    // An empty rectangle meets nothing, so panels without area are not drawn.
    if (rect.isEmpty())
        return false;
    for (const GP::Rect& r : region)
        if (r.overlaps(rect))
            return true;
    return false;
}

// Handle length and start offset along a track of `track` pixels.
void paneHandleSpan(int32_t track, int32_t work, int32_t total, int32_t origin, int32_t minLength, int32_t& length,
                    int32_t& position)
{
    // Empty content gives a ratio of 1, so the handle fills the track and total is not used as a
    // divisor. With track 100, work 200 and total 800 the ratio is 0.25 and the length 25.
    const double ratio = total < 1 ? 1.0 : double(work) / double(total);
    // The upper limit is applied last, so on a very short track the handle is cut to the track
    // even if that is below minLength.
    length = std::min(std::max(int32_t(track * ratio), minLength), track);
    // While the origin runs from 0 down to work - total, the handle crosses the free part of the
    // track. At origin -300 in the example above that is 300 / 600 * 75 = 37.5, cut to 37. The
    // equality test avoids a division by zero.
    position = total == work ? 0 : int32_t(double(-origin) / double(total - work) * double(track - length));
}

// Clamps one origin coordinate into [work − total, 0], or 0 when the content fits.
int32_t paneClampOrigin(int32_t origin, int32_t work, int32_t total)
{
    // With work 200 and total 800 the range is -600 to 0, so 50 becomes 0 and -700 becomes -600.
    // The test also keeps the bounds in order for std::clamp, whose lower limit must not exceed
    // the upper one.
    return total > work ? std::clamp(origin, work - total, 0) : 0;
}

} // namespace

ScrollablePane::eNavButtonsPosition ScrollablePane::s_eDefaultNavButtonsPosition = ScrollablePane::eNavSplit;
ScrollablePane* ScrollablePane::s_pScrollablePaneDefaultSetup = &s_staticPaneSetup;

// Works on the panel items directly rather than through the panel setters, because those lay out
// and redraw through hooks that are still pure virtual while this constructor runs.
ScrollablePane::ScrollablePane(const GP::Rect& ownerRect) : m_rOwner(ownerRect)
{
    for (uint32_t p : {eHorzTrack, eVertTrack})
        m_panels[p].item.setDrawMode(eDrawNothing);
    for (uint32_t p : {eHorzHandle, eVertHandle, eHorzLeftButton, eHorzRightButton, eVertUpButton, eVertDownButton, eCorner})
        m_panels[p].item.setDrawMode(eDrawColor);
    // Gives the tracks the thickness that recalcLayout later reads back from them.
    setScrollbarWidth(12);
    setScrollbarFGColor(kForegroundColor);
}

// These defaults are for owners without zoom. False from a request hook means that onMouseMove
// asks for no redraw; endWorkMode ignores the results of the four button hooks.
bool ScrollablePane::zoomRequestHorz(float) { return false; }
bool ScrollablePane::zoomRequestVert(float) { return false; }
bool ScrollablePane::zoomInHorz() { return false; }
bool ScrollablePane::zoomOutHorz() { return false; }
bool ScrollablePane::zoomInVert() { return false; }
bool ScrollablePane::zoomOutVert() { return false; }

// ---- Setters ----

bool ScrollablePane::relayoutIf(bool changed)
{
    // The layout comes before the redraw request, so an owner that paints at once finds the new
    // rectangles. The flag is handed back so that setters can report whether anything changed.
    if (changed) {
        recalcLayout();
        invalidateScrollablePane();
    }
    return changed;
}

void ScrollablePane::setNonNegative(int32_t& field, int value)
{
    // A negative value is dropped silently and the field keeps its old value.
    if (value >= 0)
        setAndLayout(field, int32_t(value));
}

bool ScrollablePane::setPanelDrawMode(uint32_t panel, eDrawMode mode)
{
    return relayoutIf(m_panels[panel].item.setDrawMode(mode));
}

bool ScrollablePane::setPanelColor(uint32_t panel, uint32_t colour)
{
    return relayoutIf(m_panels[panel].item.setColor(colour));
}

bool ScrollablePane::setPanelPictureID(uint32_t panel, uint32_t id)
{
    // Goes through the owner's hook, unlike the other panel setters, and the hook's result decides
    // whether a layout follows.
    return relayoutIf(setPanelItemPictureID(m_panels[panel].item, id));
}

bool ScrollablePane::setPanelPropertiesFrom(uint32_t panel, const PanelItem& item)
{
    return relayoutIf(m_panels[panel].item.setPanelPropertiesFrom(item));
}

void ScrollablePane::setPanelExternalPicture(uint32_t panel, UIA::Picture* picture)
{
    m_panels[panel].item.setExternalPicture(picture);
    // Lays out even if the same picture is set again, as nothing here compares the old one with
    // the new.
    relayoutIf(true);
}

void ScrollablePane::setSBBordersAll(int v)
{
    if (v < 0 || m_sbBorders == GP::Rect(v, v, v, v))
        return;
    m_sbBorders = GP::Rect(v, v, v, v);
    relayoutIf(true);
}

void ScrollablePane::setPaneBordersAll(int v)
{
    m_paneBorders = GP::Rect(v, v, v, v);
    relayoutIf(true);
}

void ScrollablePane::setWorkAreaBordersAll(int v)
{
    m_workBorders = GP::Rect(v, v, v, v);
    relayoutIf(true);
}

void ScrollablePane::setScrollbarWidthAndRecalc(int width)
{
    setScrollbarWidth(width);
    // setScrollbarWidth only resizes the panel rectangles, so a layout must follow to move the
    // bars and to adapt the work area.
    relayoutIf(true);
}

void ScrollablePane::setSBHandleOffset(GP::Point offset)
{
    if (offset == m_handleOffset)
        return;
    m_handleOffset = offset;
    // The offset only insets the handles within their tracks. Tracks and work area stay as they
    // are, so a full layout is not needed.
    recalcScrollbarHandles();
    invalidateScrollablePane();
}

void ScrollablePane::setScrollbarWidth(int w)
{
    // Keeps the top left corner of each rectangle and changes its thickness: tracks and handles
    // across the bar, buttons and corner both ways, as squares. No layout or redraw follows, which
    // lets the constructor use it; later callers need recalcLayout afterwards.
    auto setHeight = [w](GP::Rect& r) { r.y2 = r.y1 + w; };
    auto setWidth = [w](GP::Rect& r) { r.x2 = r.x1 + w; };
    for (uint32_t p : {eHorzHandle, eHorzTrack})
        setHeight(m_panels[p].rect);
    for (uint32_t p : {eVertHandle, eVertTrack})
        setWidth(m_panels[p].rect);
    for (uint32_t p : {eHorzLeftButton, eHorzRightButton, eVertUpButton, eVertDownButton, eCorner}) {
        setWidth(m_panels[p].rect);
        setHeight(m_panels[p].rect);
    }
}

void ScrollablePane::setScrollbarFGColor(uint32_t colour)
{
    // Changes the items without layout or redraw, unlike the setters for single panels. The corner
    // keeps its own colour.
    for (uint32_t p : {eHorzHandle, eVertHandle, eHorzLeftButton, eHorzRightButton, eVertUpButton, eVertDownButton})
        m_panels[p].item.setColor(colour);
}

void ScrollablePane::setScrollbarFGDrawMode(eDrawMode mode)
{
    for (uint32_t p : {eHorzHandle, eVertHandle, eHorzLeftButton, eHorzRightButton, eVertUpButton, eVertDownButton})
        m_panels[p].item.setDrawMode(mode);
}

void ScrollablePane::setScrollbarBGColor(uint32_t colour)
{
    for (uint32_t p : {eHorzTrack, eVertTrack})
        m_panels[p].item.setColor(colour);
}

void ScrollablePane::setScrollbarBGDrawMode(eDrawMode mode)
{
    for (uint32_t p : {eHorzTrack, eVertTrack})
        m_panels[p].item.setDrawMode(mode);
}

void ScrollablePane::applyStaticDefaultSetup()
{
    const ScrollablePane* d = s_pScrollablePaneDefaultSetup;
    // Nothing is copied when there is no default pane or when this pane is itself the default.
    if (!d || d == this)
        return;
    m_iButtonGap = d->m_iButtonGap;
    m_eLayout = d->m_eLayout;
    m_fFineDragX = d->m_fFineDragX;
    m_fFineDragY = d->m_fFineDragY;
    m_eVertVisibility = d->m_eVertVisibility;
    m_eHorzVisibility = d->m_eHorzVisibility;
    m_eCornerVisibility = d->m_eCornerVisibility;
    m_eNavPosition = d->m_eNavPosition;
    m_uWheelAxis = d->m_uWheelAxis;
    for (uint32_t p = 0; p < ePanelCount; ++p) {
        // A picture loaded here is forgotten, not given back: owners call this before loading.
        m_panels[p].item.setExternalPicture(nullptr);
        m_panels[p].item.setDrawMode(d->m_panels[p].item.getDrawMode());
        m_panels[p].item.setColor(d->m_panels[p].item.getColor());
        // Stores the ID on the item itself, so the owner's setPanelItemPictureID hook does not run
        // here.
        m_panels[p].item.setPictureID(d->m_panels[p].item.getPictureID());
    }
    // Borders and widths take full effect only with the next recalcLayout, for example the one in
    // initScrollablePane, because this method does no layout of its own.
    m_sbBorders = d->m_sbBorders;
    setScrollbarWidth(d->m_panels[eVertTrack].rect.getWidth());
    setScrollbarFGColor(d->m_panels[eVertHandle].item.getColor());
    setSBHandleOffset(d->m_handleOffset);
    m_paneBorders = d->m_paneBorders;
    m_workBorders = d->m_workBorders;
}

// ---- Layout ----

void ScrollablePane::recalcLayout()
{
    const GP::Rect& o = m_rOwner;
    const GP::Rect& p = m_paneBorders;
    const GP::Rect& s = m_sbBorders;
    // The track rectangles are the store for the bar thickness. It survives each layout, since
    // placeButtons trims only the length, and it is kept while a bar is hidden.
    const int32_t bw = m_panels[eVertTrack].rect.getWidth();
    const int32_t bh = m_panels[eHorzTrack].rect.getHeight();
    int tw = 0, th = 0;
    getTotalSize(tw, th);

    // Starts with the bars that are always shown; the tests below add those that are needed.
    m_bVertShown = m_eVertVisibility == eVisibleAlways;
    m_bHorzShown = m_eHorzVisibility == eVisibleAlways;
    const int32_t available = o.getHeight() - p.y1 - p.y2;
    const int32_t availableWidth = o.getWidth() - p.x1 - p.x2;
    // lv and lh become the track lengths, wh and ww the size of the work area. An owner of 200 by
    // 100 without pane or work borders, and with bar borders of 3, starts with lv 94, lh 194, wh
    // 100 and ww 200.
    int32_t lv = available - s.y1 - s.y2;
    int32_t lh = availableWidth - s.x1 - s.x2;
    int32_t wh = available - m_workBorders.y1 - m_workBorders.y2;
    int32_t ww = availableWidth - m_workBorders.x1 - m_workBorders.x2;
    // A vertical bar costs the work area its thickness and the horizontal track its thickness plus
    // a border. With a thickness of 12, ww falls from 200 to 188 and lh from 194 to 179.
    auto takeVertical = [&] {
        ww -= bw;
        lh -= bw + s.x2;
    };
    if (m_eVertVisibility == eVisibleWhenNeeded)
        m_bVertShown = wh < th;
    if (m_bVertShown)
        takeVertical();
    // Tested after the vertical bar has taken its width, because that alone can make a horizontal
    // bar necessary: content 190 wide fits into 200 but not into 188.
    if (m_eHorzVisibility == eVisibleWhenNeeded)
        m_bHorzShown = ww < tw;
    if (m_bHorzShown) {
        wh -= bh;
        lv -= bh + s.y2;
    }
    // The horizontal bar may in turn have taken height that the content needed, so the vertical
    // test runs once more: content of 250 by 95 fits a height of 100 but not the 88 now left. No
    // third test is needed, as both bars are then shown.
    if (m_eVertVisibility != eVisibleNever && m_bHorzShown && !m_bVertShown) {
        m_bVertShown = wh < th;
        if (m_bVertShown)
            takeVertical();
    }
    // With a single bar, a corner that is always visible still takes its place at the end of the
    // bar, so the track gives up that length.
    if (m_eCornerVisibility == eVisibleAlways && m_bVertShown != m_bHorzShown) {
        if (m_bVertShown)
            lv -= bh + s.y2;
        else
            lh -= bw + s.x2;
    }
    const int32_t left = o.x1 + p.x1 + m_workBorders.x1;
    const int32_t top = o.y1 + p.y1 + m_workBorders.y1;
    m_rWorkArea = GP::Rect(left, top, left + ww, top + wh);
    // A hidden bar keeps its old rectangles, which is why hit tests and drawing look at the shown
    // flags first.
    if (m_bVertShown)
        m_panels[eVertTrack].rect.setLTWH(o.x2 - p.x2 - s.x2 - bw, o.y1 + p.y1 + s.y1, bw, lv);
    if (m_bHorzShown)
        m_panels[eHorzTrack].rect.setLTWH(o.x1 + p.x1 + s.x1, o.y2 - p.y2 - s.y2 - bh, lh, bh);
    m_panels[eCorner].rect = GP::Rect(o.x2 - p.x2 - bw, o.y2 - p.y2 - bh, o.x2 - p.x2, o.y2 - p.y2);
    // Must follow the placing of the tracks, because placeButtons cuts the room for the buttons
    // out of them. Starting from the full length each time keeps these cuts from adding up.
    if (m_eLayout != eLayoutNone) {
        if (m_bVertShown)
            placeButtons(true);
        if (m_bHorzShown)
            placeButtons(false);
    }
    // Brings the origin back after a change of size: with 800 pixels of content, -600 becomes -500
    // when the work area grows from 200 to 300. Content that fits takes a negative origin back to
    // 0.
    if (m_iOriginX < ww - tw)
        m_iOriginX = tw > ww ? ww - tw : 0;
    if (m_iOriginY < wh - th)
        m_iOriginY = th > wh ? wh - th : 0;
    // Comes last, as the handles depend on the trimmed tracks, the work area and the corrected
    // origin.
    recalcScrollbarHandles();
}

void ScrollablePane::placeButtons(bool vertical)
{
    // The pane's own position goes before the shared default, but zoom buttons sit together at the
    // end whatever either of them says.
    eNavButtonsPosition position = m_eNavPosition == eNavDefault ? s_eDefaultNavButtonsPosition : m_eNavPosition;
    if (m_eLayout == eLayoutZoomButtons)
        position = eNavEnd;
    const int32_t g = m_iButtonGap;
    GP::Rect& track = m_panels[vertical ? eVertTrack : eHorzTrack].rect;
    GP::Rect& first = m_panels[vertical ? eVertUpButton : eHorzLeftButton].rect;
    GP::Rect& second = m_panels[vertical ? eVertDownButton : eHorzRightButton].rect;
    // Moves a button to `start` along the bar, at the track's edge across it.
    auto place = [&](GP::Rect& button, int32_t start) {
        const int32_t w = button.getWidth(), h = button.getHeight();
        if (vertical)
            button.setLTWH(track.x1, start, w, h);
        else
            button.setLTWH(start, track.y1, w, h);
    };
    auto len = [vertical](const GP::Rect& r) { return vertical ? r.getHeight() : r.getWidth(); };
    // These are references into the track, so the changes below shorten the track itself.
    int32_t& trackStart = vertical ? track.y1 : track.x1;
    int32_t& trackEnd = vertical ? track.y2 : track.x2;
    switch (position) {
    case eNavStart:
        place(first, trackStart);
        place(second, trackStart + len(first) + g);
        trackStart += len(first) + g + len(second) + g;
        break;
    case eNavEnd:
        // For a track from 3 to 82, buttons of 12 and a gap of 3, the second button starts at 70,
        // the first at 55, and the track now ends at 52.
        place(second, trackEnd - len(second));
        place(first, trackEnd - len(second) - g - len(first));
        trackEnd -= len(second) + g + len(first) + g;
        break;
    case eNavSplit:
        // On the same track the buttons start at 3 and 70, and the track shrinks to the part from
        // 18 to 67.
        place(first, trackStart);
        place(second, trackEnd - len(second));
        trackStart += len(first) + g;
        trackEnd -= len(second) + g;
        break;
    // Reached when the shared default is itself eNavDefault: the buttons stay where they were and
    // the track keeps its full length.
    default:
        break;
    }
}

void ScrollablePane::recalcScrollbarHandles()
{
    int tw = 0, th = 0;
    getTotalSize(tw, th);
    // The offset's x counts along a bar and its y across it, so the two change places for the
    // vertical bar.
    const int32_t ox = m_handleOffset.x, oy = m_handleOffset.y;
    int32_t length = 0, position = 0;
    if (m_bVertShown) {
        const GP::Rect& t = m_panels[eVertTrack].rect;
        const GP::Rect inset(t.x1 + oy, t.y1 + ox, t.x2 - oy, t.y2 - ox);
        paneHandleSpan(inset.getHeight(), m_rWorkArea.getHeight(), th, m_iOriginY, int32_t(m_uMinHandleVert), length,
                       position);
        m_panels[eVertHandle].rect = GP::Rect(inset.x1, inset.y1 + position, inset.x2, inset.y1 + position + length);
    }
    if (m_bHorzShown) {
        const GP::Rect& t = m_panels[eHorzTrack].rect;
        const GP::Rect inset(t.x1 + ox, t.y1 + oy, t.x2 - ox, t.y2 - oy);
        paneHandleSpan(inset.getWidth(), m_rWorkArea.getWidth(), tw, m_iOriginX, int32_t(m_uMinHandleHorz), length,
                       position);
        m_panels[eHorzHandle].rect = GP::Rect(inset.x1 + position, inset.y1, inset.x1 + position + length, inset.y2);
    }
}

void ScrollablePane::setOrigin(GP::Point origin, bool noClamp)
{
    // With noClamp the origin is taken as given, even if it lies outside the content.
    if (!noClamp) {
        int tw = 0, th = 0;
        getTotalSize(tw, th);
        origin.x = paneClampOrigin(origin.x, m_rWorkArea.getWidth(), tw);
        origin.y = paneClampOrigin(origin.y, m_rWorkArea.getHeight(), th);
    }
    // An unchanged origin ends here, so scrolling on against either end of the content causes no
    // redraw.
    if (origin.x == m_iOriginX && origin.y == m_iOriginY)
        return;
    m_iOriginX = origin.x;
    m_iOriginY = origin.y;
    recalcScrollbarHandles();
    invalidateScrollablePane();
}

void ScrollablePane::getPercentVisible(float& horizontal, float& vertical) const
{
    int tw = 0, th = 0;
    getTotalSize(tw, th);
    const int32_t ww = m_rWorkArea.getWidth(), wh = m_rWorkArea.getHeight();
    // The results are fractions, not percentages: 200 visible pixels out of 800 give 0.25, and
    // content that fits gives 1.
    horizontal = tw > ww ? float(ww) / float(tw) : 1.0f;
    vertical = th > wh ? float(wh) / float(th) : 1.0f;
}

// ---- Loading and records ----

void ScrollablePane::initScrollablePane(ResourceManager*)
{
    // Pictures come from the picture manager once one exists; panels with an
    // external picture are fitted to it now.
    for (uint32_t p = 0; p < eCorner; ++p)
        m_panels[p].item.adjustSize(m_panels[p].rect);
    // The corner takes its size from the tracks, so it has to wait until they have been fitted.
    GP::Rect& corner = m_panels[eCorner].rect;
    corner.x2 = corner.x1 + m_panels[eVertTrack].rect.getWidth();
    corner.y2 = corner.y1 + m_panels[eHorzTrack].rect.getHeight();
    m_panels[eCorner].item.adjustSize(corner);
    const UIA::Picture* vert = m_panels[eVertHandle].item.getPicture();
    const UIA::Picture* horz = m_panels[eHorzHandle].item.getPicture();
    // A handle must have room for the fixed parts of its picture: 6 at the top and 7 at the bottom
    // make a minimum of 13. Without a picture, or with smaller parts, the minimum is 4.
    m_uMinHandleVert = uint32_t(std::max(vert ? vert->getFixedTop() + vert->getFixedBottom() : 0, 4));
    m_uMinHandleHorz = uint32_t(std::max(horz ? horz->getFixedLeft() + horz->getFixedRight() : 0, 4));
    // Track thickness and minimum handle lengths may just have changed, and the layout depends on
    // both.
    recalcLayout();
}

void ScrollablePane::deInitScrollablePane(ResourceManager*) {}

bool ScrollablePane::read(GP::Stream& stream)
{
    // The version is checked before anything is stored, so an unknown record leaves the pane as it
    // was.
    if (stream.readU32() != kRecordVersion || !stream.isOk())
        return false;
    // A panel that cannot be read ends the method midway, and the panels before it keep what they
    // have read.
    for (Panel& panel : m_panels)
        if (!panel.item.read(stream))
            return false;
    // From here on the order of the fields must match write exactly, since the record has no field
    // names or lengths of its own here.
    const int32_t width = stream.readS32();
    m_iButtonGap = stream.readS32();
    m_handleOffset.x = stream.readS32();
    m_handleOffset.y = stream.readS32();
    for (GP::Rect* borders : {&m_sbBorders, &m_paneBorders, &m_workBorders}) {
        borders->x1 = stream.readS32();
        borders->y1 = stream.readS32();
        borders->x2 = stream.readS32();
        borders->y2 = stream.readS32();
    }
    m_eLayout = eLayout(stream.readU32());
    m_eVertVisibility = eScrollBarVisibility(stream.readU32());
    m_eHorzVisibility = eScrollBarVisibility(stream.readU32());
    m_eCornerVisibility = eScrollBarVisibility(stream.readU32());
    // Only the thickness is applied. The panels move to their new places with the next layout,
    // which the caller has to bring about.
    setScrollbarWidth(width);
    return stream.isOk();
}

bool ScrollablePane::write(GP::Stream& stream) const
{
    // For any other write version nothing is written and the caller gets false.
    if (Lib::getWriteVersion() != Lib::eWriteVersionNewest)
        return false;
    stream.writeU32(kRecordVersion);
    for (const Panel& panel : m_panels)
        panel.item.write(stream);
    // One width stands for both bars, since read applies it to all panels. Navigation position,
    // wheel axis and fine drag factors are not part of the record.
    stream.writeS32(m_panels[eVertTrack].rect.getWidth());
    stream.writeS32(m_iButtonGap);
    stream.writeS32(m_handleOffset.x);
    stream.writeS32(m_handleOffset.y);
    for (const GP::Rect* borders : {&m_sbBorders, &m_paneBorders, &m_workBorders}) {
        stream.writeS32(borders->x1);
        stream.writeS32(borders->y1);
        stream.writeS32(borders->x2);
        stream.writeS32(borders->y2);
    }
    stream.writeU32(m_eLayout);
    stream.writeU32(m_eVertVisibility);
    stream.writeU32(m_eHorzVisibility);
    stream.writeU32(m_eCornerVisibility);
    return stream.isOk();
}

// ---- Events ----

bool ScrollablePane::handleScrollablePaneEvent(uint32_t event, UIA::EventData* data)
{
    switch (event) {
    case UIA::eEvtTimer:
        onRepeatTimer();
        return true;
    case UIA::eEvtMouseButton: {
        auto* mouse = static_cast<UIA::MouseButtonEventData*>(data);
        if (!mouse || mouse->button != 1)
            return false;
        // Only button 1 works the bars. Action 2 ends a gesture, while actions 1 and 3 both start
        // one.
        if (mouse->action == 2)
            return endWorkMode();
        if (mouse->action == 1 || mouse->action == 3)
            return startWorkMode({mouse->x, mouse->y}, mouse->modifiers);
        return false;
    }
    case UIA::eEvtMouseMove: {
        auto* mouse = static_cast<UIA::MouseEventData*>(data);
        return mouse && onMouseMove({mouse->x, mouse->y}, mouse->modifiers);
    }
    case UIA::eEvtMouseWheel: {
        auto* wheel = static_cast<UIA::MouseWheelEventData*>(data);
        if (wheel)
            onMouseWheel(wheel->delta, wheel->modifiers);
        // The wheel counts as handled even when nothing moves, for instance at the end of the
        // content.
        return true;
    }
    case eTkCaptureLost:
        // A release may not arrive once the capture is gone, so the mode and the repeat timer must
        // be ended here.
        endWorkMode();
        return true;
    default:
        return false;
    }
}

bool ScrollablePane::startWorkMode(GP::Point p, uint32_t modifiers)
{
    if (m_bVertShown && pressOnBar(p, modifiers, true))
        return true;
    if (m_bHorzShown && pressOnBar(p, modifiers, false))
        return true;
    // A press on the corner between two bars is reported as handled but starts no mode.
    return m_bVertShown && m_bHorzShown && m_panels[eCorner].rect.contains(p.x, p.y);
}

bool ScrollablePane::pressOnBar(GP::Point p, uint32_t modifiers, bool vertical)
{
    const GP::Rect& track = m_panels[vertical ? eVertTrack : eHorzTrack].rect;
    if (track.contains(p.x, p.y)) {
        const GP::Rect& handle = m_panels[vertical ? eVertHandle : eHorzHandle].rect;
        int32_t start = vertical ? handle.y1 : handle.x1;
        int32_t end = vertical ? handle.y2 : handle.x2;
        getScrollHandleHitSpan(start, end);
        const int32_t at = vertical ? p.y : p.x;
        if (at < start || at >= end) {
            // Kept so that onRepeatTimer can stop paging once the handle arrives at the click.
            m_iClickX = p.x;
            m_iClickY = p.y;
            if (vertical)
                startScrolling(at >= end ? eWorkPageDown : eWorkPageUp);
            else
                startScrolling(at >= end ? eWorkPageRight : eWorkPageLeft);
            return true;
        }
        // A press on the handle starts a drag. The present origin goes to m_drag, so that
        // onMouseMove can work from the start of the drag.
        m_uWorkMode = vertical ? eWorkDragVert : eWorkDragHorz;
        setMouseCapture();
        m_drag.begin(p, getOrigin(), (modifiers & UIA::eModShift) != 0, (modifiers & UIA::eModCommand) != 0);
        return true;
    }
    if (m_eLayout == eLayoutNone)
        return false;
    const bool zoom = m_eLayout == eLayoutZoomButtons;
    struct ButtonMode {
        ePanel panel;
        eWorkMode scroll, zoomMode;
    };
    const ButtonMode buttons[2] = {
        vertical ? ButtonMode{eVertDownButton, eWorkButtonDown, eWorkZoomOutVert}
                 : ButtonMode{eHorzRightButton, eWorkButtonRight, eWorkZoomOutHorz},
        vertical ? ButtonMode{eVertUpButton, eWorkButtonUp, eWorkZoomInVert}
                 : ButtonMode{eHorzLeftButton, eWorkButtonLeft, eWorkZoomInHorz},
    };
    for (const ButtonMode& b : buttons) {
        if (!m_panels[b.panel].rect.contains(p.x, p.y))
            continue;
        // A zoom button only takes the mode and the capture now, and its hook runs in endWorkMode.
        // A scroll button moves the content at once and then repeats.
        if (zoom) {
            m_uWorkMode = b.zoomMode;
            setMouseCapture();
        } else {
            startScrolling(b.scroll);
        }
        // drawButtons tells a pressed button by m_uWorkMode, so a redraw is needed even if the
        // origin did not move.
        invalidateScrollablePane();
        return true;
    }
    return false;
}

void ScrollablePane::startScrolling(uint32_t mode)
{
    m_uWorkMode = mode;
    const int32_t col = getColumnWidth(), line = getLineHeight();
    const int32_t ww = m_rWorkArea.getWidth(), wh = m_rWorkArea.getHeight();
    // The origin falls as the view moves right or down, hence the negative steps for those
    // directions. In a work area 200 high, paging down adds -200 to the vertical origin.
    m_iRepeatDX = m_iRepeatDY = 0;
    switch (mode) {
    case eWorkButtonLeft: m_iRepeatDX = col; break;
    case eWorkButtonRight: m_iRepeatDX = -col; break;
    case eWorkButtonUp: m_iRepeatDY = line; break;
    case eWorkButtonDown: m_iRepeatDY = -line; break;
    case eWorkPageLeft: m_iRepeatDX = ww; break;
    case eWorkPageRight: m_iRepeatDX = -ww; break;
    case eWorkPageUp: m_iRepeatDY = wh; break;
    case eWorkPageDown: m_iRepeatDY = -wh; break;
    default: break;
    }
    // The first step is taken at once; only the repeats wait for the countdown.
    scrollBy(m_iRepeatDX, m_iRepeatDY);
    setMouseCapture();
    m_iRepeatCountdown = kRepeatDelay;
    setTimer(0, 1);
}

void ScrollablePane::onRepeatTimer()
{
    // With a start value of 10, nine timer events pass without effect and the tenth scrolls. The
    // count is then set to 1, so each later event gets through. The range test relies on the
    // button and page modes being numbered without a gap.
    if (m_uWorkMode < eWorkButtonLeft || m_uWorkMode > eWorkPageDown || --m_iRepeatCountdown > 0)
        return;
    m_iRepeatCountdown = 1;
    // The choice matters only to the page modes, of which left and right are numbered before up
    // and down. For the button modes this rectangle has no influence.
    const GP::Rect& h = m_panels[m_uWorkMode <= eWorkPageRight ? eHorzHandle : eVertHandle].rect;
    // Paging pauses once the leading edge of the handle has reached the click, while the timer
    // runs on until endWorkMode.
    const bool reached = (m_uWorkMode == eWorkPageLeft && m_iClickX >= h.x1) ||
                         (m_uWorkMode == eWorkPageRight && m_iClickX <= h.x2) ||
                         (m_uWorkMode == eWorkPageUp && m_iClickY >= h.y1) ||
                         (m_uWorkMode == eWorkPageDown && m_iClickY <= h.y2);
    if (!reached)
        scrollBy(m_iRepeatDX, m_iRepeatDY);
}

bool ScrollablePane::onMouseMove(GP::Point p, uint32_t modifiers)
{
    // During a button or page press, moves are reported as handled but change nothing.
    if (m_uWorkMode != eWorkDragHorz && m_uWorkMode != eWorkDragVert)
        return m_uWorkMode != eWorkNone;
    const bool shift = (modifiers & UIA::eModShift) != 0;
    const bool vertical = m_uWorkMode == eWorkDragVert;
    const int32_t d = m_drag.follow(p, getOrigin(), shift, vertical);
    int tw = 0, th = 0;
    getTotalSize(tw, th);
    const int32_t work = vertical ? m_rWorkArea.getHeight() : m_rWorkArea.getWidth();
    if (m_drag.zoom) {
        const float relative = getDragZoomRequest(d, work, shift);
        // An empty work area sends no zoom request. Otherwise the hook's result decides whether to
        // redraw.
        if (work > 0 && (vertical ? zoomRequestVert(relative) : zoomRequestHorz(relative)))
            invalidateScrollablePane();
        return true;
    }
    const double factor = shift ? (vertical ? m_fFineDragY : m_fFineDragX) : 1.0;
    const GP::Point start = m_drag.startOrigin;
    // Calculated from the start origin in m_drag rather than the current one, so rounding does not
    // build up from move to move. The other axis keeps its start value, and setOrigin clamps the
    // result.
    const int32_t moved = getDraggedOrigin(vertical ? start.y : start.x, d, work, vertical ? th : tw, factor);
    setOrigin(vertical ? GP::Point{start.x, moved} : GP::Point{moved, start.y}, false);
    return true;
}

bool ScrollablePane::endWorkMode()
{
    // A copy, since m_uWorkMode is reset below while the last test still needs the old mode.
    const uint32_t mode = m_uWorkMode;
    if (mode == eWorkNone)
        return false; // a release that ends no gesture belongs to the owner
    if (hasMouseCapture())
        releaseMouseCapture();
    if ((mode == eWorkDragHorz || mode == eWorkDragVert) && m_drag.zoom) {
        finishZoom();
        m_drag.zoom = false;
    }
    // Only these modes went through startScrolling and so have a timer to delete.
    if (mode >= eWorkButtonLeft && mode <= eWorkPageDown)
        deleteTimer(0);
    switch (mode) {
    case eWorkZoomInHorz: zoomInHorz(); break;
    case eWorkZoomOutHorz: zoomOutHorz(); break;
    case eWorkZoomInVert: zoomInVert(); break;
    case eWorkZoomOutVert: zoomOutVert(); break;
    default: break;
    }
    m_uWorkMode = eWorkNone;
    // Scroll and zoom buttons must lose their pressed look. The drag modes are numbered lower and
    // have no such look.
    if (mode >= eWorkButtonLeft) {
        recalcScrollbarHandles();
        invalidateScrollablePane();
    }
    return true;
}

void ScrollablePane::onMouseWheel(int32_t delta, uint32_t modifiers)
{
    const bool shift = (modifiers & UIA::eModShift) != 0;
    // Axis 1 scrolls vertically, or horizontally with shift; axis 2 does the reverse. Other values
    // leave the wheel without effect.
    bool vertical = false;
    if (m_uWheelAxis == 1)
        vertical = !shift;
    else if (m_uWheelAxis == 2)
        vertical = shift;
    else
        return;
    int32_t unit = vertical ? getLineHeight() : getColumnWidth();
    // Command replaces the line or column with a whole work area for each wheel unit.
    if (modifiers & UIA::eModCommand)
        unit = vertical ? m_rWorkArea.getHeight() : m_rWorkArea.getWidth();
    // Calculated in double so that part of a wheel unit still counts: half a unit at a line height
    // of 10 gives 5 pixels. A positive delta raises the origin, which moves the view towards the
    // start.
    const int32_t step = int32_t(double(delta) * unit / UIA::MouseWheelEventData::getDeltaUnit());
    scrollBy(vertical ? 0 : step, vertical ? step : 0);
}

// ---- Drawing ----

void ScrollablePane::drawScrollablePane(UIA::Picture& picture, const GP::Region& update)
{
    for (bool vertical : {true, false}) {
        if (!(vertical ? m_bVertShown : m_bHorzShown))
            continue;
        // The track test covers the handle drawn within it. Buttons lie outside the shortened
        // track and therefore need a test of their own.
        if (paneRegionMeets(update, m_panels[vertical ? eVertTrack : eHorzTrack].rect))
            drawScrollBar(picture, vertical);
        const ePanel a = vertical ? eVertUpButton : eHorzLeftButton;
        const ePanel b = vertical ? eVertDownButton : eHorzRightButton;
        if (m_eLayout != eLayoutNone &&
            (paneRegionMeets(update, m_panels[a].rect) || paneRegionMeets(update, m_panels[b].rect)))
            drawButtons(picture, vertical);
    }
    const bool both = m_bVertShown && m_bHorzShown;
    const bool one = m_bVertShown != m_bHorzShown;
    // Two bars leave a corner to fill whatever its visibility says. A single bar leaves one only
    // when recalcLayout has shortened its track for it.
    if (paneRegionMeets(update, m_panels[eCorner].rect) && (both || (m_eCornerVisibility == eVisibleAlways && one)))
        drawRightBottom(picture);
}

void ScrollablePane::drawScrollBar(UIA::Picture& picture, bool vertical)
{
    const Panel& track = m_panels[vertical ? eVertTrack : eHorzTrack];
    const Panel& handle = m_panels[vertical ? eVertHandle : eHorzHandle];
    // The track is drawn first because the handle goes on top of it. In colour mode the handle's
    // colour also frames the track.
    track.item.draw(picture, track.rect, 0, track.rect);
    if (handle.item.getDrawMode() == eDrawColor) {
        const uint32_t colour = handle.item.getColor();
        drawOpenCornerFrame(picture, track.rect, colour);
        const GP::Rect& h = handle.rect;
        picture.fillArea(h.x1, h.y1, h.getWidth(), h.getHeight(), colour);
    } else {
        handle.item.draw(picture, handle.rect, 0, handle.rect);
    }
}

void ScrollablePane::drawButtons(UIA::Picture& picture, bool vertical)
{
    const bool zoom = m_eLayout == eLayoutZoomButtons;
    const ePanel panels[2] = {vertical ? eVertUpButton : eHorzLeftButton, vertical ? eVertDownButton : eHorzRightButton};
    const uint32_t scrollModes[2] = {vertical ? eWorkButtonUp : eWorkButtonLeft, vertical ? eWorkButtonDown : eWorkButtonRight};
    const uint32_t zoomModes[2] = {vertical ? eWorkZoomInVert : eWorkZoomInHorz, vertical ? eWorkZoomOutVert : eWorkZoomOutHorz};
    // The background of a colour button: the colour of a track in colour mode.
    const Panel& ownTrack = m_panels[vertical ? eVertTrack : eHorzTrack];
    const Panel& backTrack = zoom ? m_panels[eHorzTrack] : ownTrack;
    const bool hasBack = backTrack.item.getDrawMode() == eDrawColor;
    for (int i = 0; i < 2; ++i) {
        const Panel& button = m_panels[panels[i]];
        // The button whose mode is active is drawn pressed: pictures use their second state,
        // colour buttons swap the two colours.
        const bool pressed = m_uWorkMode == (zoom ? zoomModes[i] : scrollModes[i]);
        if (button.item.getDrawMode() != eDrawColor) {
            button.item.draw(picture, button.rect, pressed ? 1 : 0, button.rect);
            continue;
        }
        uint32_t fore = button.item.getColor();
        uint32_t back = hasBack ? backTrack.item.getColor() : 0;
        if (pressed)
            std::swap(fore, back);
        const GP::Rect& r = button.rect;
        // A value of 0 counts as no colour, so the fill and the frame are left out for it.
        if (back)
            picture.fillArea(r.x1, r.y1, r.getWidth(), r.getHeight(), back);
        if (fore)
            drawOpenCornerFrame(picture, r, fore);
        if (zoom) {
            // The sign is two pixels thick and keeps 3 pixels from the edges: in a button of 12 by
            // 12 the lines are 6 long and take rows 5 and 6. The upright lines turn it into a
            // plus, for the zoom in button only.
            const int32_t midY = r.y1 + r.getHeight() / 2, midX = r.x1 + r.getWidth() / 2;
            picture.drawLineH(r.x1 + 3, midY - 1, r.getWidth() - 6, fore);
            picture.drawLineH(r.x1 + 3, midY, r.getWidth() - 6, fore);
            if (i == 0) {
                picture.drawLineV(midX - 1, r.y1 + 3, r.getHeight() - 6, fore);
                picture.drawLineV(midX, r.y1 + 3, r.getHeight() - 6, fore);
            }
        }
    }
}

void ScrollablePane::drawRightBottom(UIA::Picture& picture)
{
    const Panel& corner = m_panels[eCorner];
    corner.item.draw(picture, corner.rect, 0, corner.rect);
}

} // namespace QZ::XGL::DETAIL
