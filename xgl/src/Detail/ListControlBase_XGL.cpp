/*
 * Runs a scrollable grid of rows and columns: it works out where cells lie, scrolls, draws, and
 * turns mouse, key and drag input into selection, sorting, resizing and editing. Cell contents,
 * selection flags and the sorting itself are reached through calls such as drawListCell,
 * setRowSelected and onSortRequest. Cell rectangles are relative to the control's top left corner
 * and unscrolled; adding the pane's origin, negative once scrolled down or right, and the
 * control's position gives the form coordinates that mouse events carry. Mouse and key selection
 * both end in onEnterRow, which may open an edit. An embedded form, shifted by the same origin,
 * shows the editors over the cells.
 */
#include "xgl/src/Detail/ListControlBase_XGL.h"

#include "gp/src/Common/Region_GP.h"
#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/CursorManager_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/ToolkitEventData_XGL.h"
#include "xgl/src/Forms/FormContainer_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"

#include <algorithm>

namespace QZ::XGL::DETAIL {

namespace {

// Serves both as a flag in the button state of the application and as the button value of a mouse
// button event.
constexpr uint32_t kListLeftButton = 1;
// This and the next constant are values of a button event's action, not buttons.
constexpr uint32_t kListRelease = 2;
constexpr uint32_t kListDoubleClick = 3;

// Keeps a picture's origin and clip and puts them back when it goes, also
// when drawing throws.
class ListPictureState {
public:
    // Reads origin and clip before anything is changed, so the object has to be made ahead of the
    // first clipTo or shiftOrigin.
    explicit ListPictureState(UIA::Picture& picture)
        : m_picture(picture)
        , m_origin(picture.getOrigin())
        , m_clip(picture.getClipRect())
        , m_bClipping(picture.isClipping())
    {
    }
    ~ListPictureState()
    {
        // The origin goes back first, so that the clip is set again under the same origin it was
        // read with.
        m_picture.setOrigin(m_origin);
        if (m_bClipping)
            m_picture.setClipRect(m_clip);
        else
            m_picture.resetClipRect();
    }
    // A copy would restore the picture a second time, at some later moment, over whatever had been
    // set by then.
    ListPictureState(const ListPictureState&) = delete;
    ListPictureState& operator=(const ListPictureState&) = delete;

    // Clips to r within the clip that was set when the state was taken.
    void clipTo(const GP::Rect& r) { m_picture.setClipRect(m_bClipping ? r.intersection(m_clip) : r); }
    // Counts from the saved origin and not the current one, so two calls don't add up: the last
    // one wins.
    void shiftOrigin(int dx, int dy) { m_picture.setOrigin({m_origin.x + dx, m_origin.y + dy}); }

private:
    UIA::Picture& m_picture;
    GP::Point m_origin;
    GP::Rect m_clip;
    bool m_bClipping;
};

// The list's embedded form: it shows the cell editors over the cells. Its
// visible rectangle is the pane's work area in control-relative
// coordinates; its content is shifted by the pane's origin.
class OriginForm : public Form {
public:
    // Keeps references, not copies: the form sees each later scroll, resize or move without being
    // told, and the two rectangles and the pane must outlive it.
    OriginForm(const GP::Rect& workArea, const ScrollablePane& pane, const GP::Rect& control)
        : m_rWorkArea(workArea)
        , m_pane(pane)
        , m_rControl(control)
    {
    }

    void resize(const GP::Point& size) override
    {
        // Asks the base class by name, because the override of getVisibleSize answers with the
        // pane's work area and not with the size last given to the form.
        if (size == Form::getVisibleSize())
            return;
        setOptimalSize(size);
        Form::resize(size);
        Form::setOptimalSize(getOptimalSize());
        invalidate(0);
    }
    GP::Point getVisibleSize() const override { return {m_rWorkArea.getWidth(), m_rWorkArea.getHeight()}; }
    void setVisibleSize(const GP::Point& size) override
    {
        // Leaves the optimal size as it was and applies it again after the resize, so the content
        // keeps its full extent while the visible part follows the pane.
        Form::resize(size);
        Form::setOptimalSize(getOptimalSize());
        invalidate(0);
    }
    void setOptimalSize(const GP::Point& size) override
    {
        // Without a change there is no repaint, which matters because recalcLayout runs on every
        // invalidate of a list that is on a form.
        if (size == getOptimalSize())
            return;
        Form::setOptimalSize(size);
        invalidate(0);
    }
    void invalidate(uint32_t aspects) override
    {
        // Remembers that the whole form was invalidated and not just some of its controls;
        // getInvalidRegion reads this and resetInvalidRegion clears it.
        m_bWholeInvalid = true;
        Form::invalidate(aspects);
    }
    void resetInvalidRegion() override
    {
        m_bWholeInvalid = false;
        Form::resetInvalidRegion();
    }
    bool getInvalidRegion(GP::Region& out, uint32_t aspects) override
    {
        // Taken before the base call, so the answer belongs to the state the region was asked for
        // in.
        const bool whole = m_bWholeInvalid;
        if (!Form::getInvalidRegion(out, aspects))
            return false;
        // A region gathered from single controls is in content coordinates and has to be shifted
        // and cut to the visible part; after a whole invalidation the base region is passed on as
        // it is.
        if (!whole)
            toVisible(out);
        return true;
    }
    bool getOpaqueRegion(GP::Region& out) const override
    {
        if (!isTransparent()) {
            out = GP::Region(GP::Rect(0, 0, m_rWorkArea.x2 - m_rControl.x1, m_rWorkArea.y2 - m_rControl.y1));
            return true;
        }
        if (!Form::getOpaqueRegion(out))
            return false;
        // The opaque parts are those of the content, so they are shifted by the scroll origin and
        // cut; if scrolling has moved them all out of view, the result is false.
        toVisible(out);
        return !out.isEmpty();
    }
    bool onDraw(UIA::Picture& picture, const GP::Region& update) override
    {
        ListPictureState state(picture);
        // The clip is set before the origin moves, since visibleRect is in control coordinates and
        // doesn't scroll.
        state.clipTo(visibleRect());
        if (originX() == 0 && originY() == 0)
            return Form::onDraw(picture, update);
        state.shiftOrigin(originX(), originY());
        GP::Region shifted(update);
        // The update region moves against the origin to stay over the same pixels. With an origin
        // of y -40, an update at y 30 becomes y 70 in the content.
        shifted.moveBy(-originX(), -originY());
        return Form::onDraw(picture, shifted);
    }
    bool onEvent(uint32_t event, UIA::EventData* data) override
    {
        // Gives up the container's capture if this form still holds it, then lets the event go on
        // to the base class below.
        if (event == eTkCaptureLost) {
            FormContainer* container = getFormContainer();
            if (container && container->getCaptureForm() == this)
                container->releaseMouseCapture();
        }
        if (event >= UIA::eEvtMouseButton && event <= UIA::eEvtMouseButton + 99 && data) {
            auto* mouse = static_cast<UIA::MouseEventData*>(data);
            // While a control of the form has the capture it gets mouse events from outside the
            // visible part too, so a drag begun in an editor can go on beyond the edge.
            if (visibleRect().contains(mouse->x, mouse->y) || getCaptureControl())
                return sendShifted(event, mouse);
            // Outside the visible part, content may lie under the point that is scrolled out of
            // view. A press or move there is passed on as a leave, so that no hidden control
            // reacts to it.
            if (event == UIA::eEvtMouseButton || event == UIA::eEvtMouseMove) {
                UIA::MouseEventData left;
                left.x = mouse->x;
                left.y = mouse->y;
                left.modifiers = mouse->modifiers;
                return Form::onEvent(UIA::eEvtMouseLeave, &left);
            }
            return Form::onEvent(event, data);
        }
        switch (event) {
        case UIA::eEvtDragOver: {
            auto* drag = static_cast<UIA::DragDropRequestEventData*>(data);
            return drag && visibleRect().contains(drag->x, drag->y) && sendShifted(event, drag);
        }
        // Refused here, so an embedded control doesn't take a drop; the list handles drops itself
        // in onDragDropEvent.
        case UIA::eEvtDrop:
            return false;
        case eTkHintQuery: {
            auto* hint = static_cast<HintQueryEventData*>(data);
            return hint && visibleRect().contains(hint->x, hint->y) && sendShifted(event, hint);
        }
        default:
            return Form::onEvent(event, data);
        }
    }
    void translatePointToScreen(GP::Point& point) const override
    {
        // Adds the scroll origin first, because the base class knows nothing of the shift; the
        // three translations below do the same.
        point = {point.x + originX(), point.y + originY()};
        Form::translatePointToScreen(point);
    }
    void translatePointToWindow(GP::Point& point) const override
    {
        point = {point.x + originX(), point.y + originY()};
        Form::translatePointToWindow(point);
    }
    void translateRectToScreen(GP::Rect& rect) const override
    {
        rect.moveBy(originX(), originY());
        Form::translateRectToScreen(rect);
    }
    void translateRectToWindow(GP::Rect& rect) const override
    {
        rect.moveBy(originX(), originY());
        Form::translateRectToWindow(rect);
    }
    Control* getAutomationControlUnderPoint(const GP::Point& point, int& automationID) override
    {
        // The reverse of the translations: the point is taken back into content coordinates before
        // the controls are searched.
        return Form::getAutomationControlUnderPoint({point.x - originX(), point.y - originY()}, automationID);
    }

private:
    GP::Rect visibleRect() const
    {
        // The work area relative to the control's corner. A work area starting at (12, 22) in a
        // control at (10, 20) gives a rectangle starting at (2, 2).
        GP::Rect r = m_rWorkArea;
        r.moveBy(-m_rControl.x1, -m_rControl.y1);
        return r;
    }
    void toVisible(GP::Region& region) const
    {
        // The shift comes before the cut, since the region is in content coordinates and the
        // visible rectangle is not.
        region.moveBy(originX(), originY());
        GP::Region::intersect(region, region, GP::Region(visibleRect()));
    }
    template <class Record> bool sendShifted(uint32_t event, Record* data)
    {
        // Puts the caller's coordinates back on the way out, also when a handler throws. It holds
        // the shift taken at entry, so the record comes back right even if the handler scrolls the
        // pane meanwhile.
        struct Back {
            Record* data;
            int dx, dy;
            ~Back()
            {
                data->x += dx;
                data->y += dy;
            }
        } back{data, originX(), originY()};
        // With an origin of y -40 an event at y 30 reaches the controls as y 70, the place in the
        // content that is drawn there.
        data->x -= originX();
        data->y -= originY();
        return Form::onEvent(event, data);
    }

    int originX() const { return m_pane.getOrigin().x; }
    int originY() const { return m_pane.getOrigin().y; }

    const GP::Rect& m_rWorkArea;
    const ScrollablePane& m_pane; // the origin
    const GP::Rect& m_rControl;
    bool m_bWholeInvalid = true;
};

} // namespace

// Shared by all lists; zero means the format isn't registered yet, and the first list constructed
// registers it.
UIA::DragDropFormat ListControlBase::s_hDragDropFormat = 0;

ListControlBase::ListControlBase() : ScrollablePane(getPosition())
{
    setSelectable(true);
    if (s_hDragDropFormat == 0)
        s_hDragDropFormat = UIA::DragDropManager::registerFormat("ListControlBase::cells");
    setSBBordersAll(0);
    setBottomRightAreaDrawMode(eDrawNothing);
}

ListControlBase::~ListControlBase() = default;

// --- Pane hooks ---------------------------------------------------------------------

void ListControlBase::setMouseCapture() { Control::setMouseCapture(); }
bool ListControlBase::hasMouseCapture() const { return Control::hasMouseCapture(); }

bool ListControlBase::releaseMouseCapture()
{
    // Tells the caller that there was nothing to release, without troubling the base class;
    // several paths call this not knowing whether the list holds the capture.
    if (!Control::hasMouseCapture())
        return false;
    return SubFormControl::releaseMouseCapture();
}

void ListControlBase::setTimer(uint32_t timerID, uint32_t period) { Control::setTimer(timerID, period); }
void ListControlBase::deleteTimer(uint32_t timerID) { Control::deleteTimer(timerID); }

void ListControlBase::getTotalSize(int& width, int& height) const
{
    width = getTotalWidth();
    height = getTotalHeight();
}

void ListControlBase::recalcLayout()
{
    // The pane goes first, because the work area read below is a result of its layout.
    ScrollablePane::recalcLayout();
    if (Form* inner = getEmbeddedForm()) {
        // The content gets the full grid size and then the visible size of the work area; the
        // second call keeps the optimal size set by the first.
        inner->resize(GP::Point(getTotalWidth(), getTotalHeight()));
        const GP::Rect& work = getWorkArea();
        inner->setVisibleSize(GP::Point(work.getWidth(), work.getHeight()));
    }
}

// Names Control's version, because the list's own invalidate calls this method and the two would
// otherwise call each other without end.
void ListControlBase::invalidateScrollablePane() { Control::invalidate(0); }

bool ListControlBase::setPanelItemPictureID(PanelItem& item, uint32_t pictureID)
{
    return Control::setPanelItemPictureID(item, pictureID);
}

// --- Life cycle -------------------------------------------------------------------------

Form* ListControlBase::onCreateEmbeddedForm()
{
    return new OriginForm(getWorkArea(), *this, getPosition());
}


void ListControlBase::onInit(Form* form)
{
    // The base step runs before the embedded form is asked for and before the pane is set up with
    // the form's resources.
    SubFormControl::onInit(form);
    initScrollablePane(form ? form->getResourceManager() : nullptr);
    if (Form* inner = getEmbeddedForm()) {
        inner->setBackgroundDrawMode(eDrawNothing);
        inner->setResizable(true, GP::Point(0, 0));
    }
    recalcLayout();
    invalidate(0);
}

void ListControlBase::onDestroy()
{
    // The form is looked up before the base step, because the pane needs its resource manager to
    // let go of its resources.
    Form* form = getForm();
    deInitScrollablePane(form ? form->getResourceManager() : nullptr);
    SubFormControl::onDestroy();
}

bool ListControlBase::read(GP::Stream& stream) { return Control::read(stream); }
bool ListControlBase::write(GP::Stream& stream) { return Control::write(stream); }

void ListControlBase::setVisible(bool visible) { Control::setVisible(visible); }

void ListControlBase::setPosition(const GP::Rect& rect)
{
    if (rect == getPosition())
        return;
    // An open edit belongs to the old place of the cell, so it ends here, without an eLstEditLeft
    // event.
    leaveEditMode(false, 0, nullptr);
    Control::setPosition(rect);
    recalcLayout();
    invalidate(0);
}

void ListControlBase::invalidate(uint32_t aspects)
{
    // Sizes may have changed along with the content, so the layout is brought up to date with
    // every repaint request; before the list is on a form there is nothing to lay out for.
    if (getForm()) {
        recalcLayout();
        invalidateScrollablePane();
    }
    Control::invalidate(aspects);
}

bool ListControlBase::getInvalidRegion(GP::Region& region, uint32_t aspects)
{
    const bool result = SubFormControl::getInvalidRegion(region, aspects);
    // Cuts the result to the control, so that the list doesn't ask for repainting of its
    // neighbours.
    if (result)
        GP::Region::intersect(region, region, GP::Region(getPosition()));
    return result;
}

// --- Sizes ------------------------------------------------------------------------------

void ListControlBase::setStandardColumnWidth(int width) { m_iStdColWidth = std::max(width, 1); }
// At least 1, like the column width, so that with a spacing of zero or more the pitch that
// getExceptionalLineNum divides by can't be zero.
void ListControlBase::setStandardRowHeight(int height) { m_iStdRowHeight = std::max(height, 1); }

int ListControlBase::getColumnWidth(int col) const
{
    // The map holds just the columns that differ from the standard width; the others follow a
    // later change of the standard.
    const auto it = m_collColWidths.find(col);
    return it == m_collColWidths.end() ? m_iStdColWidth : it->second;
}

int ListControlBase::getRowHeight(int row) const
{
    const auto it = m_collRowHeights.find(row);
    return it == m_collRowHeights.end() ? m_iStdRowHeight : it->second;
}

int ListControlBase::getMinColumnWidth(int col) const
{
    // Zero stands for no minimum of the column's own; boundColWidth still applies its general one.
    const auto it = m_collMinColWidths.find(col);
    return it == m_collMinColWidths.end() ? 0 : it->second;
}

int ListControlBase::boundColWidth(int col, int width) const
{
    // The largest of the three counts: a request for 3 pixels in a column with a minimum of 40
    // gives 40, and without a minimum gives 10.
    return std::max({width, 10, getMinColumnWidth(col)});
}

int ListControlBase::getOptimalColumnWidth(int) { return m_iStdColWidth; }

void ListControlBase::setColumnWidth(int col, int width)
{
    // Compared with the standard width after bounding, so the map stays free of entries that equal
    // the standard.
    width = boundColWidth(col, width);
    if (width == m_iStdColWidth)
        m_collColWidths.erase(col);
    else
        m_collColWidths[col] = width;
    // Sent before the layout is redone: a listener reads the new column width, while the pane
    // still has its old scroll range.
    fire(eLstColumnWidthSet, -1, col);
    recalcLayout();
    invalidate(0);
}

void ListControlBase::setRowHeight(int row, int height)
{
    // Works like setColumnWidth, with an entry kept just for a height off the standard, but sends
    // no event.
    height = boundRowHeight(row, height);
    if (height == m_iStdRowHeight)
        m_collRowHeights.erase(row);
    else
        m_collRowHeights[row] = height;
    recalcLayout();
    invalidate(0);
}

namespace {
// The sum of (entry - standard) over the entries below the limit.
int listExtraBelow(const ListControlBase::tSizeMap& entries, int limit, int standard)
{
    // Relies on the map's ascending keys to stop at the limit. With a standard of 20, entries 1:
    // 50 and 4: 10 and a limit of 3, the result is 30; the entry for 4 isn't reached.
    int extra = 0;
    for (auto it = entries.begin(); it != entries.end() && it->first < limit; ++it)
        extra += it->second - standard;
    return extra;
}
} // namespace

int ListControlBase::getTotalWidth() const
{
    const int n = getNumCols();
    // Counts every column at standard width plus a gap, adds the deviations, then takes off the
    // gap after the last column. Three columns of 100 with a spacing of 2, the middle one at 150:
    // 306 + 50 - 2 = 354.
    int width = n * (m_iStdColWidth + getColumnSpacing()) + listExtraBelow(m_collColWidths, n, m_iStdColWidth);
    if (n > 0)
        width -= getColumnSpacing();
    return width;
}

int ListControlBase::getTotalHeight() const
{
    const int m = getNumRows();
    // Built like the width, with the header and its gap on top. Two rows of 20, a spacing of 1 and
    // a header of 24 give 42 + 25 - 1 = 66, and 69 with the 3 added at the end.
    int height = m * (m_iStdRowHeight + getLineSpacing()) + listExtraBelow(m_collRowHeights, m, m_iStdRowHeight);
    if (hasHeader())
        height += getHeaderHeight() + getLineSpacing();
    if (m > 0)
        height -= getLineSpacing();
    return height + 3;
}

int ListControlBase::getOptimalWidth()
{
    const GP::Rect borders = getPaneBorders();
    // The border rectangle holds thicknesses, not corners, which is why its two x values are added
    // and not subtracted.
    int width = borders.x1 + borders.x2;
    for (int c = 0, n = getNumCols(); c < n; ++c)
        width += getOptimalColumnWidth(c) + (c > 0 ? getColumnSpacing() : 0);
    return width;
}

void ListControlBase::setToOptimalSize(const GP::Point& maxSize)
{
    // Columns come first, because the total width used below is the sum of what is set here. Each
    // call sends its own eLstColumnWidthSet.
    for (int c = 0, n = getNumCols(); c < n; ++c)
        setColumnWidth(c, getOptimalColumnWidth(c));
    const GP::Rect borders = getPaneBorders();
    int w = std::min(maxSize.x, getTotalWidth() + borders.x1 + borders.x2);
    int h = std::min(maxSize.y, getTotalHeight() + borders.y1 + borders.y2);
    auto applyWidth = [&] {
        // Reads the position afresh, since the other lambda may have changed it; calling
        // setPosition also renews the layout, which the scrollbar checks below depend on.
        GP::Rect r = getPosition();
        if (w != r.getWidth())
            setPosition(GP::Rect(r.x1, r.y1, r.x1 + w, r.y2));
    };
    auto applyHeight = [&] {
        GP::Rect r = getPosition();
        if (h != r.getHeight())
            setPosition(GP::Rect(r.x1, r.y1, r.x2, r.y1 + h));
    };
    applyWidth();
    applyHeight();
    // If the limit forced a vertical scrollbar, it takes width from the columns, so the control
    // grows by that much, as far as the limit allows. The horizontal one is checked after this,
    // since the extra width may have removed it.
    if (isVertScrollbarVisible()) {
        w = std::min(maxSize.x, w + getScrollbarWidth());
        applyWidth();
    }
    if (isHorzScrollbarVisible()) {
        h = std::min(maxSize.y, h + getScrollbarWidth());
        applyHeight();
    }
}

// --- Geometry -------------------------------------------------------------------------

GP::Point ListControlBase::getLeftTopOffsetToControlPosition() const
{
    const GP::Rect& work = getWorkArea();
    const GP::Rect& r = getPosition();
    // The distance that borders and the like take up at the left and top; getCellLeftTop adds it
    // and the hit tests take it off again.
    return {work.x1 - r.x1, work.y1 - r.y1};
}

GP::Rect ListControlBase::getHeaderRect() const
{
    // The strip starts at the top of the work area and has no scroll origin in it, so it stays put
    // while the rows scroll.
    GP::Rect r = getWorkArea();
    r.y2 = r.y1 + getHeaderHeight();
    return r;
}

GP::Point ListControlBase::getCellLeftTop(int row, int col) const
{
    // Standard pitch times the index, plus the deviations of the columns before it.
    int x = col * (m_iStdColWidth + getColumnSpacing()) + listExtraBelow(m_collColWidths, col, m_iStdColWidth);
    int y = 0;
    if (hasHeader())
        y = row >= 0 ? getLineSpacing() + getHeaderHeight() + row * (getLineSpacing() + m_iStdRowHeight) : 0;
    else
        y = row * (getLineSpacing() + m_iStdRowHeight);
    y += listExtraBelow(m_collRowHeights, row, m_iStdRowHeight);
    const GP::Point offset = getLeftTopOffsetToControlPosition();
    return {x + offset.x, y + offset.y};
}

GP::Rect ListControlBase::getCellPos(int row, int col) const
{
    // Unscrolled and relative to the control, like its corner; row -1 gives the header cell when
    // there is a header.
    const GP::Point lt = getCellLeftTop(row, col);
    const int height = (row == -1 && hasHeader()) ? getHeaderHeight() : getRowHeight(row);
    return {lt.x, lt.y, lt.x + getColumnWidth(col), lt.y + height};
}

int ListControlBase::getExceptionalLineNum(const tSizeMap& entries, int pos, int size, int spacing)
{
    const int pitch = size + spacing;
    int line = 0;
    int start = 0;
    for (const auto& [k, w] : entries) {
        const int entryStart = start + (k - line) * pitch;
        if (pos <= entryStart)
            return line + (pos - start) / pitch;
        const int end = entryStart + w + spacing;
        if (pos <= end)
            return k;
        line = k + 1;
        start = end;
    }
    return line + (pos - start) / pitch;
}

int ListControlBase::getColAt(int x) const
{
    // Expects x relative to the control with the scroll origin already taken off; callers do that.
    if (getNumCols() <= 0)
        return -1;
    return getExceptionalLineNum(m_collColWidths, x - getLeftTopOffsetToControlPosition().x, m_iStdColWidth,
                                 getColumnSpacing());
}

int ListControlBase::getRowAt(int y) const
{
    // Expects the header offset taken off as well as the scroll origin, so that row 0 starts at
    // the top.
    return getExceptionalLineNum(m_collRowHeights, y - getLeftTopOffsetToControlPosition().y, m_iStdRowHeight,
                                 getLineSpacing());
}

bool ListControlBase::pointInHeaderStrip(const GP::Point& p) const
{
    const GP::Rect& work = getWorkArea();
    // Takes a point in form coordinates; left and top edges are inside, right and bottom edges
    // outside, so the strip and the rows below don't overlap.
    return hasHeader() && p.x >= work.x1 && p.x < work.x2 && p.y >= work.y1 && p.y < work.y1 + getHeaderHeight();
}

ListControlBase::tCell ListControlBase::getCellUnderPoint(const GP::Point& p) const
{
    const GP::Rect& work = getWorkArea();
    // Outside the work area, thus also on borders and scrollbars, both parts are -1. A header hit
    // has row -1 too, but with a column, so callers tell the two apart by the column.
    if (work.isEmpty() || !work.contains(p.x, p.y))
        return {-1, -1};
    const GP::Rect& r = getPosition();
    const GP::Point origin = getOrigin();
    const int col = getColAt(p.x - origin.x - r.x1);
    if (pointInHeaderStrip(p))
        return {-1, col};
    int row = getRowAt(p.y - origin.y - r.y1 - headerOffset());
    // With a header, row -1 already means the header, so a place above the first row moves on to
    // -2 or less.
    if (hasHeader() && row < 0)
        --row;
    return {row, col};
}

bool ListControlBase::cellInGrid(int row, int col) const
{
    // The check to make on a result of getCellUnderPoint, whose row and column may lie beyond the
    // last ones.
    return row >= 0 && col >= 0 && row < getNumRows() && col < getNumCols();
}

// An empty list gives 0 here, and for rows as well, so a clamped index doesn't prove that the line
// exists.
int ListControlBase::clampCol(int col) const { return std::clamp(col, 0, std::max(getNumCols() - 1, 0)); }
int ListControlBase::clampRow(int row) const { return std::clamp(row, 0, std::max(getNumRows() - 1, 0)); }

// --- Scrolling -------------------------------------------------------------------------

void ListControlBase::scrollToRow(int row)
{
    const GP::Rect cell = getCellPos(row, 0);
    const GP::Rect& work = getWorkArea();
    const GP::Rect& r = getPosition();
    const GP::Point origin = getOrigin();
    // The visible band in the cells' own coordinates; the header covers the top of the work area,
    // so the band starts below it.
    const int top = work.y1 - r.y1 - origin.y + headerOffset();
    const int bottom = work.y2 - r.y1 - origin.y;
    int y = origin.y;
    // Moves just as far as needed: with a band of 0 to 100 and a row from 110 to 130, the origin
    // goes from 0 to -30. A row already in view leaves it alone.
    if (cell.y2 > bottom)
        y += bottom - cell.y2;
    if (cell.y1 < top)
        y += top - cell.y1;
    setOrigin({origin.x, y}, false);
}

void ListControlBase::scrollToCell(int row, int col)
{
    scrollToRow(row);
    const GP::Rect cell = getCellPos(row, col);
    const GP::Rect& work = getWorkArea();
    const GP::Rect& r = getPosition();
    GP::Point origin = getOrigin();
    const int right = work.x2 - r.x1 - origin.x;
    if (cell.x2 > right)
        setOrigin({origin.x - (cell.x2 - right), origin.y}, false);
    // Read again, because scrolling to the right edge may have changed it. The left edge is
    // handled last, so a column wider than the view shows its beginning.
    origin = getOrigin();
    const int left = work.x1 - r.x1 - origin.x;
    if (cell.x1 < left)
        setOrigin({origin.x + (left - cell.x1), origin.y}, false);
}

ListControlBase& ListControlBase::setAutoScrollToSelectedRow(bool on)
{
    m_bAutoScrollToSelectedRow = on;
    return *this;
}

ListControlBase& ListControlBase::setAutoScrollToEditCell(bool on)
{
    m_bAutoScrollToEditCell = on;
    return *this;
}

ListControlBase& ListControlBase::setMouseButtonMask(uint32_t mask)
{
    m_uMouseButtonMask = mask;
    return *this;
}

// --- Counts and sorting -----------------------------------------------------------------

namespace {
void listDropEntriesFrom(ListControlBase::tSizeMap& entries, int count)
{
    // Takes entries off the end, where the highest keys are, so that a line added later doesn't
    // inherit the size of one that is gone.
    while (!entries.empty() && std::prev(entries.end())->first >= count)
        entries.erase(std::prev(entries.end()));
}
} // namespace

void ListControlBase::onNumRowsChanged() { listDropEntriesFrom(m_collRowHeights, getNumRows()); }
void ListControlBase::onNumColumnsChanged() { listDropEntriesFrom(m_collColWidths, getNumCols()); }

void ListControlBase::sortColumn(int col, eSortDirection direction)
{
    leaveEditMode(false, 0, nullptr);
    // The front of the list is the primary order and each column appears once. Sorting column 0
    // when the list holds column 2 gives 0, 2; sorting 2 after that gives 2, 0.
    m_collSortList.remove_if([col](const auto& entry) { return int(entry.first) == col; });
    // With eSortNone the column has just been dropped, and the remaining ones keep their order.
    if (direction != eSortNone)
        m_collSortList.emplace_front(uint32_t(col), direction);
    while (int(m_collSortList.size()) > std::max(getNumCols(), 0))
        m_collSortList.pop_back();
    onSortRequest(m_collSortList);
}

ListControlBase::eSortDirection ListControlBase::getCurrentSortDirection(int col) const
{
    // Answers for secondary sort columns too, not just for the primary one.
    for (const auto& [c, direction] : m_collSortList)
        if (int(c) == col)
            return direction;
    return eSortNone;
}

// --- Events -------------------------------------------------------------------------------

int ListControlBase::fire(uint32_t event, int row, int col, uint32_t uiaEvent, UIA::EventData* data)
{
    // The record lives on the stack for the length of the call, so a listener must not keep a
    // pointer to it.
    ListControlEventData e(uiaEvent, data);
    e.setRow(row).setCol(col);
    return fireEvent(event, &e);
}

bool ListControlBase::fireEvent(uint32_t event, ControlEventData* data) { return notifyListeners(event, data, false); }

bool ListControlBase::onEvent(uint32_t event, UIA::EventData* data)
{
    // Asked anew for each event and not tracked from presses and releases, so a release that
    // happened outside the list is noticed on the next event.
    m_bButtonDown = (UIA::Application::getSyncMouseButtons() & kListLeftButton) != 0;
    switch (event) {
    case UIA::eEvtMouseWheel:
        // Swallowed during an edit, so that the grid doesn't scroll away under the editor.
        if (m_bEditMode)
            return true;
        break;
    case UIA::eEvtMouseLeave:
        m_autoScroll = {0, 0};
        break;
    case UIA::eEvtTimer:
        // Applies the step that computeAutoScroll left behind; it repeats on each timer event
        // until a drag event or the mouse leaving resets it.
        if (m_autoScroll.y != 0)
            setOrigin({getOrigin().x, getOrigin().y + m_autoScroll.y}, false);
        if (m_autoScroll.x != 0)
            setOrigin({getOrigin().x + m_autoScroll.x, getOrigin().y}, false);
        break;
    case eTkCaptureLost:
        // Lets the capture go if the list still counts as its holder.
        if (Control::hasMouseCapture())
            releaseMouseCapture();
        break;
    default:
        break;
    }
    // The pane sees the event before the cells do. The first hook below lets the base class have
    // it early too; the second decides whether an event handled by either of them stops here.
    bool handled = handleScrollablePaneEvent(event, data);
    if (getCallBaseOnEvent(event, data))
        handled = SubFormControl::onEvent(event, data) || handled;
    if (handled && getReturnIfBaseClassHandled(event, data))
        return true;

    bool own = false;
    switch (event) {
    case UIA::eEvtMouseButton: {
        auto* mouse = static_cast<UIA::MouseButtonEventData*>(data);
        // A left press or double click selects the list in its form before the cell is dealt with,
        // because onKeyDown ignores keys while the list isn't selected.
        if (mouse && mouse->button == kListLeftButton && mouse->action != kListRelease)
            if (Form* form = getForm())
                form->onControlSelected(*this, isSelectable());
        own = mouse && onMouseButton(mouse);
        // If the press has just opened an edit, it isn't finished here: it goes on to the base
        // class at the end, so the embedded form gets the same press.
        if (own && !m_bEditMode)
            return true;
        break;
    }
    case UIA::eEvtMouseMove:
        own = data && onMouseMove(static_cast<UIA::MouseMoveEventData*>(data));
        if (own)
            return true;
        break;
    case UIA::eEvtKeyDown:
        own = data && onKeyDown(static_cast<UIA::KeyDownEventData*>(data));
        if (own)
            return true;
        break;
    case UIA::eEvtDragOver:
    case UIA::eEvtDrop:
    case UIA::eEvtDragGetData:
    case UIA::eEvtDragLeft:
    case UIA::eEvtDragFinished:
        // Drag events take over from mouse tracking, so a capture from a resize or press must not
        // stay.
        releaseMouseCapture();
        if (onDragDropEvent(event, static_cast<UIA::DragDropEventData*>(data)))
            return true;
        break;
    default:
        break;
    }
    // `own` is added so that a press that opened an edit counts as handled even if the base class
    // does nothing with it.
    return SubFormControl::onEvent(event, data) || own;
}

// --- Mouse -------------------------------------------------------------------------------

bool ListControlBase::onMouseButton(UIA::MouseButtonEventData* e)
{
    // The resize mode is already set by hovering over a column edge, so a double click there fits
    // the column to its optimal width.
    if (e->action == kListDoubleClick && m_eMouseDragMode == eDragColumnResize) {
        const int width = getOptimalColumnWidth(m_iResizeIndex);
        // An optimal width below the column's minimum leaves the column as it is; the event is
        // used up either way.
        if (width >= getMinColumnWidth(m_iResizeIndex))
            setColumnWidth(m_iResizeIndex, width);
        return true;
    }
    if (e->action != kListRelease && (e->button & m_uMouseButtonMask) != 0) {
        // The starting point for the drag distance measured in onMouseMove.
        if (e->button == kListLeftButton)
            m_ptPress = {e->x, e->y};
        // A press on a column edge starts a resize and must not select or sort; it ends a running
        // edit, since the cell is about to change its size.
        if (m_eMouseDragMode != eDragNone) {
            leaveEditMode(false, 0, nullptr);
            if (m_iResizeIndex == -1)
                setMouseDragMode(eDragNone);
            return true;
        }
        return doSelectionOnMouseDown(e);
    }
    // Reached by releases, and also by presses of buttons outside the mask.
    releaseMouseCapture();
    // Returns false for the caller to pass on: ending a drag doesn't count as handling the event.
    auto endDrag = [this] {
        setMouseDragMode(eDragNone);
        m_iResizeIndex = -1;
        return false;
    };
    // While a drag and drop process runs, the release belongs to it and must not change the
    // selection.
    if (UIA::DragDropManager::s_bInProgress)
        return endDrag();
    // Runs before the drag mode is cleared, because it uses that mode to tell the end of a resize
    // from a click that sorts.
    if (doSelectionOnMouseUp(e))
        return true;
    return endDrag();
}

bool ListControlBase::doSelectionOnMouseDown(UIA::MouseButtonEventData* e)
{
    const auto [row, col] = getCellUnderPoint({e->x, e->y});
    // Header presses wait for the release, which sorts. Clearing the flag matters, as
    // doSelectionOnMouseUp would otherwise take the click as done.
    if (row == -1) {
        m_bSelectedOnPress = false;
        return true;
    }
    if (!cellInGrid(row, col))
        return false;
    fire(eLstMousePress, row, col, UIA::eEvtMouseButton, e);
    const bool selected = getRowSelected(row);
    // A selected row that can be dragged is left alone until the release: selecting it now would
    // undo a multiple selection before the user could drag it.
    if (!selected || !isCellDragSource(row, col)) {
        m_bSelectedOnPress = true;
        // The last argument asks for an edit: a click on a row that was already selected, or a
        // double click, opens the cell.
        return onEnterRow(row, col, (e->modifiers & UIA::eModCommand) != 0, (e->modifiers & UIA::eModShift) != 0,
                          selected || e->action == kListDoubleClick);
    }
    m_bSelectedOnPress = false;
    return true;
}

bool ListControlBase::doSelectionOnMouseUp(UIA::MouseButtonEventData* e)
{
    const auto [row, col] = getCellUnderPoint({e->x, e->y});
    // The press has done the work already, so the release must not select a second time.
    if (m_bSelectedOnPress)
        return true;
    if (row == -1 && col >= 0 && col < getNumCols()) {
        // A release after a resize also lands in the header; the drag mode keeps it from sorting.
        if (!isColumnSortable(col) || m_eMouseDragMode != eDragNone)
            return true;
        // The direction flips just for the primary column. Clicking a secondary or new column
        // makes it primary and ascending; the next click makes it descending.
        const bool primary = !m_collSortList.empty() && int(m_collSortList.front().first) == col;
        if (primary && m_collSortList.front().second == eSortAscending)
            sortColumn(col, eSortDescending);
        else
            sortColumn(col, eSortAscending);
        fire(eLstSortChanged, 0, col, UIA::eEvtMouseButton, e);
        invalidate(0);
        return true;
    }
    if (!cellInGrid(row, col))
        return false;
    // Makes up for the selection put off at the press, now that no drag came of it; a row still
    // selected goes on to an edit.
    return onEnterRow(row, col, (e->modifiers & UIA::eModCommand) != 0, (e->modifiers & UIA::eModShift) != 0,
                      getRowSelected(row));
}

int ListControlBase::resizeZoneAt(int x) const
{
    // Clamped, so that a point to the right of the last column still finds that column's edge.
    const int col = clampCol(getColAt(x - getOrigin().x));
    const int originX = getOrigin().x;
    const GP::Rect cell = getCellPos(0, col);
    const int right = cell.x2 + originX;
    const int left = cell.x1 + originX;
    // The zone spans the gap and kResizeZone pixels on either side. With a right edge at 200, a
    // spacing of 1 and a zone of 3, x from 197 to 204 hits. The own right edge is tried before the
    // neighbour's, so in a very narrow column it wins.
    if (isColResizable(col) && x >= right - kResizeZone && x <= right + getColumnSpacing() + kResizeZone)
        return col;
    if (col > 0 && isColResizable(col - 1) && x >= left - getColumnSpacing() - kResizeZone &&
        x <= left + kResizeZone)
        return col - 1;
    return -1;
}

bool ListControlBase::onMouseMove(UIA::MouseMoveEventData* e)
{
    if (UIA::DragDropManager::s_bInProgress)
        return false;
    const GP::Rect& r = getPosition();
    const int x = e->x - r.x1;
    const GP::Point origin = getOrigin();
    if (m_bButtonDown && m_eMouseDragMode == eDragColumnResize) {
        // The new width is the mouse's distance from the column's left edge: x 180 with an origin
        // of -50 and a column starting at 150 gives 80. setColumnWidth applies the lower bounds.
        setColumnWidth(m_iResizeIndex, x - origin.x - getCellPos(0, m_iResizeIndex).x1);
        invalidate(0);
        return true;
    }
    if (m_bButtonDown && m_eMouseDragMode == eDragRowResize) {
        // The same for a row, from the mouse to the row's top edge.
        setRowHeight(m_iResizeIndex, e->y - r.y1 - origin.y - getCellPos(m_iResizeIndex, 0).y1);
        invalidate(0);
        return true;
    }
    if (m_bButtonDown && m_eMouseDragMode == eDragNone && m_ptPress.x != -1) {
        const int dx = e->x - m_ptPress.x;
        const int dy = e->y - m_ptPress.y;
        const int hysteresis = getDragDropHysteresis();
        // Compares squares and so needs no root: with a hysteresis of 5, a move by 3 and 4 gives
        // 25 and is enough.
        if (dx * dx + dy * dy >= hysteresis * hysteresis) {
            // The cell under the press counts, not the one the mouse has reached since.
            const auto [row, col] = getCellUnderPoint(m_ptPress);
            const bool header = row == -1 && col >= 0 && col < getNumCols();
            if ((header || cellInGrid(row, col)) && startDragDrop(row, col))
                return true;
        }
    }
    if (!m_bButtonDown) {
        // Forgets the press, so that a later move with the button down can't start a drag from an
        // old point.
        m_ptPress = {-1, -1};
        if (pointInHeaderStrip({e->x, e->y}) && getNumCols() > 0) {
            const int zone = resizeZoneAt(x);
            if (zone >= 0) {
                // Set on hovering, before any press, so that the cursor shows the edge and the
                // press finds the mode in place.
                setMouseDragMode(eDragColumnResize);
                m_iResizeIndex = zone;
                return true;
            }
        }
    }
    setMouseDragMode(eDragNone);
    return false;
}

void ListControlBase::setMouseDragMode(eMouseDragMode mode)
{
    // Called on nearly every move; without this check the cursor would be set and the capture
    // released or taken each time.
    if (mode == m_eMouseDragMode)
        return;
    m_eMouseDragMode = mode;
    switch (mode) {
    case eDragColumnResize:
        Control::setCursor(getSIZEWECursor());
        Control::setMouseCapture();
        break;
    case eDragRowResize:
        Control::setCursor(getSIZENSCursor());
        Control::setMouseCapture();
        break;
    default:
        Control::setCursor(getStandardCursor());
        releaseMouseCapture();
        break;
    }
}

void* ListControlBase::getSIZENSCursor() const
{
    return UIA::CursorManager::s_hStdCursors[UIA::CursorManager::eResizeVertical];
}
void* ListControlBase::getSIZEWECursor() const
{
    return UIA::CursorManager::s_hStdCursors[UIA::CursorManager::eResizeHorizontal];
}
void* ListControlBase::getStandardCursor() const { return UIA::CursorManager::s_hStdCursors[UIA::CursorManager::eArrow]; }

// --- Keys ---------------------------------------------------------------------------------

int ListControlBase::keyTargetRow(uint32_t key, int row) const
{
    const int rows = getNumRows();
    const bool current = m_curRow >= 0 && m_curCol >= 0;
    // The height left for rows below the header, which is the distance of one page.
    const int visible = getWorkArea().getHeight() - headerOffset();
    // Turns a cell position into a row of the grid, held between 0 and the last row, or 0 for an
    // empty list.
    auto rowAtCell = [&](int y) {
        const int found = getRowAt(y - headerOffset());
        return (found < 0 || rows <= 0) ? 0 : std::min(found, rows - 1);
    };
    switch (key) {
    case eKeyHome:
        return 0;
    case eKeyEnd:
        return rows - 1;
    case eKeyPageDown:
        // Goes one page down from the row's top. With rows of 20, a view of 100 and no header or
        // spacing, row 3 at 60 leads to 160, row 8.
        return rowAtCell(getCellLeftTop(current ? row : 0, 0).y + visible);
    case eKeyPageUp: {
        const int from = current ? row : rows - 1;
        // Goes one page up from the row's bottom: in the same grid, row 8 ends at 180 and leads to
        // 80, row 4. Without a current cell it starts from the last row.
        return rowAtCell(getCellPos(from, 0).y2 - visible);
    }
    case eKeyUp:
        // May give -1, as the line for Down may give the number of rows; onEnterRow refuses both,
        // so the current cell stays.
        return current ? row - 1 : 0;
    case eKeyDown:
        return current ? row + 1 : 0;
    default:
        return row;
    }
}

bool ListControlBase::onKeyDown(UIA::KeyDownEventData* e)
{
    if (!isSelected())
        return false;
    // One word carries the key code and the modifier flags; the code is masked out here and the
    // flags are tested on the full value below.
    const uint32_t key = e->key & 0xFFFF;
    const bool current = m_curRow >= 0 && m_curCol >= 0;
    const int row = current ? m_curRow : 0;
    int col = current ? m_curCol : 0;
    bool toggle = (e->key & UIA::eModCommand) != 0;
    bool extend = (e->key & UIA::eModShift) != 0;
    switch (key) {
    case eKeyReturn:
    case eKeyEnter:
    case eKeyF2:
        if (!current)
            return false;
        // These keys act as a plain selection of the current cell, whatever modifiers are held.
        toggle = extend = false;
        break;
    case eKeyLeft:
        --col;
        break;
    case eKeyRight:
        ++col;
        break;
    case eKeyHome:
    case eKeyEnd:
    case eKeyPageUp:
    case eKeyPageDown:
    case eKeyUp:
    case eKeyDown:
        break;
    default:
        return false;
    }
    // A target outside the grid changes nothing, but the key still counts as handled, so Up on row
    // 0 doesn't wander off to another control.
    onEnterRow(keyTargetRow(key, row), col, toggle, extend, false);
    return true;
}

// --- Selection ----------------------------------------------------------------------------

bool ListControlBase::onEnterRow(int row, int col, bool toggle, bool extend, bool edit)
{
    // Keys and clicks both rely on this check; a refused cell leaves selection, current cell and
    // edit untouched.
    if (!isSelectionAllowed() || !cellInGrid(row, col))
        return false;
    leaveEditMode(false, 0, nullptr);
    if (m_bAutoScrollToSelectedRow)
        scrollToRow(row);
    // The anchor stays while extending, so ranges grow and shrink from the same row: with anchor
    // 2, extending to 5 selects 2 to 5, and extending to 3 after that leaves 2 and 3.
    if (!extend) {
        m_anchorCol = col;
        m_anchorRow = row;
    }
    const bool modifier = toggle || extend;
    if (isMultipleSelectionAllowed() && modifier) {
        if (!extend) {
            const bool select = !getRowSelected(row);
            setRowSelected(row, select);
            fire(select ? eLstRowSelected : eLstRowDeselected, row, 0);
        } else {
            const int low = std::min(m_anchorRow, row);
            const int high = std::max(m_anchorRow, row);
            for (int i = 0; i < getNumRows(); ++i) {
                const bool was = getRowSelected(i);
                // Rows outside the range are deselected, unless toggle is held too, in which case
                // they keep their state.
                selectRow(i, (i >= low && i <= high) || (toggle && was), true);
            }
        }
    } else {
        // The others go first, so listeners hear the deselections before the new selection. This
        // branch also serves modified clicks in a list without multiple selection.
        for (int i = 0; i < getNumRows(); ++i)
            if (i != row)
                selectRow(i, false, true);
        selectRow(row, true, true);
    }
    // Sent after the selection is settled, and just for a real change of cell.
    if (col != m_curCol || row != m_curRow) {
        m_curCol = col;
        m_curRow = row;
        fire(eLstCurrentCell, row, col);
    }
    // Asks for the row's state again, since setRowSelected may not have taken effect, and with a
    // modifier held no edit starts.
    if (edit && !modifier && getRowSelected(row)) {
        // Listeners have run since the loop above and may have selected other rows; startEditMode
        // refuses to run with several.
        if (areMultipleRowsSelected())
            for (int i = 0; i < getNumRows(); ++i)
                if (i != row)
                    selectRow(i, false, true);
        startEditMode(row, col);
    }
    invalidate(0);
    return true;
}

void ListControlBase::selectRow(int row, bool select, bool notify)
{
    // Without a change there is no event, so callers can run over all rows and listeners hear just
    // the differences.
    if (getRowSelected(row) == select)
        return;
    setRowSelected(row, select);
    if (notify)
        fire(select ? eLstRowSelected : eLstRowDeselected, row, 0);
}

void ListControlBase::clearSelections(bool notify)
{
    for (int i = 0; i < getNumRows(); ++i)
        selectRow(i, false, notify);
}

int ListControlBase::getNumSelectedRows() const
{
    int count = 0;
    for (int i = 0, n = getNumRows(); i < n; ++i)
        count += getRowSelected(i) ? 1 : 0;
    return count;
}

bool ListControlBase::areMultipleRowsSelected() const
{
    // Stops at the second selected row and so costs less than counting them all.
    bool one = false;
    for (int i = 0, n = getNumRows(); i < n; ++i) {
        if (!getRowSelected(i))
            continue;
        if (one)
            return true;
        one = true;
    }
    return false;
}

// --- Editing -------------------------------------------------------------------------------

bool ListControlBase::startEditMode(int row, int col)
{
    leaveEditMode(false, 0, nullptr);
    // Sent before the checks below, so a listener can still influence whether the cell is
    // editable.
    fire(eLstEditRequest, row, col);
    if (!isCellEditable(row, col) || areMultipleRowsSelected() || getNumRows() <= 0 || getNumCols() <= 0)
        return false;
    m_editCol = col;
    m_editRow = row;
    if (m_bAutoScrollToEditCell)
        scrollToCell(row, col);
    invalidate(0);
    // From here on drawCell leaves this cell out and the wheel is swallowed.
    m_bEditMode = true;
    return true;
}

bool ListControlBase::endEditMode(bool accept)
{
    if (!m_bEditMode)
        return accept;
    // Sent while the edit is still running; the leave that follows is silent, so this path sends
    // no eLstEditLeft. Without a running edit the argument comes straight back.
    if (accept)
        fire(eLstEditAccepted, m_editRow, m_editCol);
    return leaveEditMode(false, 0, nullptr);
}

bool ListControlBase::leaveEditMode(bool accept, uint32_t event, UIA::EventData* data)
{
    if (!m_bEditMode)
        return accept;
    // Cleared before the event goes out, so a listener that moves the list or starts another edit
    // doesn't run into this one a second time.
    m_bEditMode = false;
    if (!accept)
        return false;
    return fire(eLstEditLeft, m_editRow, m_editCol, event, data);
}

bool ListControlBase::onControlEvent(uint32_t, uint32_t event, ControlEventData* data)
{
    // The editor's own record travels in the event-data slot; listeners of
    // 100001 cast it back to the editor's control event data.
    if (event == eCtlValueChanged)
        return fire(eCtlValueChanged, m_editRow, m_editCol, eCtlValueChanged, reinterpret_cast<UIA::EventData*>(data));
    if (event != eCtlEditEnd)
        return false;
    const uint32_t uiaEvent = data ? data->uiaEvent : 0;
    UIA::EventData* uiaData = data ? data->eventData : nullptr;
    // Passes on what ended the edit, so that listeners of eLstEditLeft can tell, for example, a
    // key from a click.
    leaveEditMode(true, uiaEvent, uiaData);
    bool byRelease = false;
    if (uiaEvent == UIA::eEvtMouseButton && uiaData) {
        const auto* mouse = static_cast<const UIA::MouseButtonEventData*>(uiaData);
        byRelease = mouse->button == kListLeftButton && mouse->action == kListRelease;
    }
    // The editor had the selection in the form; it comes back to the list after a key or a left
    // release, so that arrow keys work again. For other causes it stays where it is.
    if (byRelease || uiaEvent == UIA::eEvtKeyDown)
        if (Form* form = getForm())
            form->onControlSelected(*this, true);
    return true;
}

// --- Drag and drop -------------------------------------------------------------------------

bool ListControlBase::dragDropGetData(UIA::DragDropGetDataEventData* data)
{
    // Hands out the address of a member, so the data is good just as long as the list lives.
    if (data)
        data->data = &m_dragPayload;
    return true;
}

bool ListControlBase::startDragDrop(int row, int col)
{
    if (UIA::DragDropManager::s_bInProgress || !isCellDragSource(row, col))
        return false;
    // A listener that returns true has taken over the drag; no process is started, yet the event
    // counts as used.
    if (fire(eLstDragStart, row, col))
        return true;
    UIA::DragDropManager::DragProcessDescr descr;
    descr.kind = 1;
    descr.format = s_hDragDropFormat;
    // Each link may be missing; the source window then keeps the descriptor's default.
    if (Form* form = getForm())
        if (FormContainer* container = form->getFormContainer())
            if (ManagerContainer* managers = container->getManagerContainer())
                descr.sourceWindow = managers->getWindowBase();
    descr.sourceTarget = this;
    descr.dataProvider = this;
    descr.startX = m_ptPress.x;
    descr.startY = m_ptPress.y;
    descr.data = &m_dragPayload;
    UIA::DragDropManager::startDragProcess(descr);
    return true;
}

bool ListControlBase::calcDragDropTargetCell(tCell& cell, const GP::Point& point) const
{
    auto& [row, col] = cell;
    if (row < 0 || col < 0)
        return false;
    const int rows = getNumRows();
    const int cols = getNumCols();
    if (row < rows) {
        const GP::Rect r = getCellPos(row, col);
        // The row becomes an insertion place: in a row from 60 to 80, a point at 69 means before
        // it and 70 means before the next one.
        if (point.y >= r.y1 + r.getHeight() / 2)
            ++row;
        row = std::clamp(row, 0, rows);
    } else {
        // Below the last row the place is the end of the list, one past the last index.
        row = rows;
    }
    col = cols <= 0 ? -1 : std::clamp(col, 0, cols);
    // Just existing cells are asked; the place after the last row is accepted without a question.
    if (cellInGrid(row, col) && !isCellDropTarget(row, col))
        return false;
    return true;
}

void ListControlBase::setDropMarkerRow(int row)
{
    // Drag-over events come in a stream, and without this check each would repaint the list.
    if (row == m_iDropMarkerRow)
        return;
    m_iDropMarkerRow = row;
    invalidate(0);
}

void ListControlBase::computeAutoScroll(const GP::Point& p)
{
    GP::Rect r = getPosition();
    r.y1 += headerOffset();
    if (!r.contains(p.x, p.y))
        return;
    // Near the top the step is positive and brings earlier rows into view. It is strongest at the
    // edge: kAutoScrollStep there, 3 less three pixels further in. Bottom and right work the same
    // way with negative values.
    if (p.y < r.y1 + kAutoScrollZone)
        m_autoScroll.y = r.y1 - p.y + kAutoScrollStep;
    else if (p.y > r.y2 - kAutoScrollZone)
        m_autoScroll.y = r.y2 - p.y - kAutoScrollStep;
    if (p.x < r.x1 + kAutoScrollZone)
        m_autoScroll.x = r.x1 - p.x + kAutoScrollStep;
    else if (p.x > r.x2 - kAutoScrollZone)
        m_autoScroll.x = r.x2 - p.x - kAutoScrollStep;
}

bool ListControlBase::dragTarget(UIA::DragDropEventData*, int x, int y, tCell& target)
{
    // The cell is found from the form point; the half-row test then needs the same point
    // unscrolled and relative to the control, as getCellPos gives its rectangles.
    target = getCellUnderPoint({x, y});
    const GP::Rect& r = getPosition();
    const GP::Point origin = getOrigin();
    return calcDragDropTargetCell(target, {x - origin.x - r.x1, y - origin.y - r.y1});
}

bool ListControlBase::onDragDropEvent(uint32_t event, UIA::DragDropEventData* data)
{
    // Starts from a standstill with every drag event, so that scrolling stops once the mouse
    // leaves the edge zone.
    m_autoScroll = {0, 0};
    switch (event) {
    case UIA::eEvtDragOver: {
        auto* over = static_cast<UIA::DragDropRequestEventData*>(data);
        tCell target;
        if (!over || !dragTarget(data, over->x, over->y, target))
            return false;
        // Kept for eEvtDragGetData, which is answered with this row because no place is worked out
        // for it.
        m_iLastTargetRow = target.first;
        // The list becomes the target, and the marker moves, just when a listener accepts the
        // place; scrolling at the edges goes on regardless.
        if (fire(eLstDragOver, target.first, target.second, event, data)) {
            over->target = this;
            setDropMarkerRow(target.first);
        }
        computeAutoScroll({over->x, over->y});
        return true;
    }
    case UIA::eEvtDrop: {
        auto* drop = static_cast<UIA::DragDropReceiveEventData*>(data);
        if (!drop)
            return false;
        // The drop point is relative to the window. Translating (0, 0) gives the form's place in
        // it, which is taken off to get the form coordinates dragTarget expects.
        GP::Point formOrigin(0, 0);
        translatePointToWindow(formOrigin);
        tCell target;
        if (!dragTarget(data, drop->x - formOrigin.x, drop->y - formOrigin.y, target))
            return false;
        m_iLastTargetRow = target.first;
        return fire(eLstDrop, target.first, target.second, event, data);
    }
    case UIA::eEvtDragGetData:
        return fire(eLstDragGetData, m_iLastTargetRow, -1, event, data);
    case UIA::eEvtDragLeft:
        setDropMarkerRow(-1);
        return true;
    case UIA::eEvtDragFinished:
        setDropMarkerRow(-1);
        fire(eLstDragFinished, -1, -1, event, data);
        return true;
    default:
        return false;
    }
}

// --- Drawing -----------------------------------------------------------------------------

bool ListControlBase::onDraw(UIA::Picture& picture, const GP::Region& region)
{
    const GP::Rect& r = getPosition();
    const GP::Point origin = getOrigin();
    GP::Rect rowsArea = getWorkArea();
    // Rows and editors are kept out of the header strip, since rows scrolled up would otherwise
    // show through it.
    if (hasHeader())
        rowsArea.y1 += getHeaderHeight() + getLineSpacing();
    GP::Rect headerStrip = getWorkArea();
    headerStrip.y2 = headerStrip.y1 + getHeaderHeight() + getLineSpacing();
    for (const GP::Rect& rect : region) {
        {
            // Each layer has its own block, so that clip and origin are back before the next one
            // starts. The clip is in form coordinates and has to be set before the shift.
            ListPictureState state(picture);
            state.clipTo(rect.intersection(rowsArea));
            state.shiftOrigin(r.x1 + origin.x, r.y1 + origin.y);
            GP::Rect cells = rect;
            cells.moveBy(-(r.x1 + origin.x), -(r.y1 + origin.y));
            drawArea(picture, cells);
        }
        {
            // The embedded form comes after the cells, so that editors lie on top of them.
            ListPictureState state(picture);
            state.clipTo(rect.intersection(rowsArea));
            SubFormControl::onDraw(picture, GP::Region(rect));
        }
        if (hasHeader()) {
            ListPictureState state(picture);
            state.clipTo(rect.intersection(headerStrip));
            // Without the scroll origin, unlike the rows: the header stays at the top, and
            // drawHeadings adds the horizontal part itself.
            state.shiftOrigin(r.x1, r.y1);
            GP::Rect cells = rect;
            cells.moveBy(-r.x1, -r.y1);
            drawHeadings(picture, cells);
        }
    }
    // Comes last and under the picture's own clip, as the pane's parts also lie outside the rows
    // and the header.
    drawScrollablePane(picture, region);
    return true;
}

void ListControlBase::drawArea(UIA::Picture& picture, const GP::Rect& rect)
{
    const int rows = getNumRows();
    if (rows <= 0 || getNumCols() <= 0)
        return;
    // Draws just the lines the rectangle touches; clamping keeps a rectangle beyond the grid
    // within valid indexes, and the caller's clip cuts off the rest.
    const int firstCol = clampCol(getColAt(rect.x1));
    const int lastCol = clampCol(getColAt(rect.x2));
    const int firstRow = clampRow(getRowAt(rect.y1 - headerOffset()));
    const int lastRow = clampRow(getRowAt(rect.y2 - headerOffset()));
    const int markerWidth = getPosition().getWidth();
    for (int row = firstRow; row <= lastRow; ++row) {
        drawListRow(picture, row, firstCol, lastCol);
        // Starts at the negated scroll origin, so the marker spans the control's width however far
        // it is scrolled; it sits 2 pixels above the row, but not above 0.
        if (row == m_iDropMarkerRow)
            picture.fillArea(-getOrigin().x, std::max(getCellPos(row, 0).y1 - 2, 0), markerWidth, kDropMarkerHeight,
                             kDropMarkerColor);
    }
    // A marker row equal to the number of rows means behind the last one, which the loop doesn't
    // reach.
    if (m_iDropMarkerRow == rows)
        picture.fillArea(-getOrigin().x, getCellPos(rows - 1, 0).y2 - 1, markerWidth, kDropMarkerHeight,
                         kDropMarkerColor);
}

void ListControlBase::drawListRow(UIA::Picture& picture, int row, int firstCol, int lastCol)
{
    for (int col = firstCol; col <= lastCol; ++col)
        drawCell(picture, row, col);
}

void ListControlBase::drawCell(UIA::Picture& picture, int row, int col)
{
    // The editor in the embedded form stands in this place, so the cell's own content is left out.
    if (m_bEditMode && row == m_editRow && col == m_editCol)
        return;
    const GP::Rect r = getCellPos(row, col);
    ListPictureState state(picture);
    // Clipped while the origin is still the grid's; after the shift the cell draws from (0, 0) and
    // can't spill over its neighbours.
    state.clipTo(r);
    state.shiftOrigin(r.x1, r.y1);
    drawListCell(picture, row, col, GP::Rect(0, 0, r.getWidth(), r.getHeight()));
}

void ListControlBase::drawHeadings(UIA::Picture& picture, const GP::Rect& rect)
{
    const GP::Point origin = getOrigin();
    if (!hasHeader() || getNumCols() <= 0 || rect.y1 + origin.y >= getHeaderHeight())
        return;
    const int top = getWorkArea().y1 - getPosition().y1;
    for (int c = clampCol(getColAt(rect.x1)), last = clampCol(getColAt(rect.x2)); c <= last; ++c) {
        const GP::Rect cell = getCellPos(0, c);
        // Horizontally the headings move with their columns; vertically they keep to the top of
        // the work area.
        drawHeaderCell(picture, c, GP::Rect(cell.x1 + origin.x, top, cell.x2 + origin.x, top + getHeaderHeight()));
    }
}

} // namespace QZ::XGL::DETAIL
