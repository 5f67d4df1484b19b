/*
 * Runs the display and the event side of dragging cells, for the control as source and as target.
 * Mouse drags and drag requests raise the dragging flag and feed the pointer to setupDropInfo,
 * which turns it into a cell and a drop mode. Drawing reads that pair to paint the marker, and the
 * timer scrolls and works it out again. The flag must be up before setupDropInfo is called, or the
 * result is eDropNone. endDragDisplay takes the flag down on mouse up, leave, finish or a refused
 * request.
 */
#include "src/pm/GUI/DNDExplorerControl_PM.h"

#include "gp/src/Common/Region_GP.h"
#include "src/pm/GUI/PictureClip_PM.h"
#include "uia/src/Services/Picture_UIA.h"

#include <algorithm>
#include <cstdlib>

namespace QZ::PM::GUI {

bool DNDExplorerControl::onMouseLDrag(const QZ::GP::Point& from, const QZ::GP::Point& to, unsigned long)
{
    setupDropInfo(to);
    if (QZ::UIA::DragDropManager::s_bInProgress)
        return false;
    if (m_bDragging)
        return true;
    // The flag is raised before onStartDrag, so calls made from inside it already count as
    // dragging. It also stops later moves from starting a second drag; a refused start lowers it
    // again.
    m_bDragging = true;
    if (!onStartDrag(from))
        m_bDragging = false;
    invalidate(0);
    return true;
}

bool DNDExplorerControl::onMouseLUp(const QZ::GP::Point& p, unsigned long flags)
{
    ExplorerControl::onMouseLUp(p, flags);
    endDragDisplay();
    return true;
}

void DNDExplorerControl::endDragDisplay()
{
    // Several events can end the same drag, so a repeated call returns here without another
    // redraw.
    if (!m_bDragging)
        return;
    m_bDragging = false;
    invalidate(0);
}

bool DNDExplorerControl::onDragDropRequest(QZ::UIA::DragDropRequestEventData* data)
{
    if (data == nullptr)
        return false;
    m_hCurrentFormat = data->format;
    if (canElementsBeDropped(m_hCurrentFormat)) {
        m_bDragging = true;
        // The position is stored for the timer and the drawing, which get no coordinates of their
        // own. setupDropInfo comes after the flag and the format are set, because it reads both.
        setLastMousePosition(QZ::GP::Point(data->x, data->y));
        setupDropInfo(getLastMousePosition());
        data->target = this;
        if (!hasMouseCapture())
            setMouseCapture();
        invalidate(0);
        return true;
    }
    data->target = nullptr;
    endDragDisplay();
    return false;
}

bool DNDExplorerControl::onDragDropLeaved(QZ::UIA::DragDropLeavedEventData*)
{
    endDragDisplay();
    return true;
}

bool DNDExplorerControl::onDragDropFinished(QZ::UIA::DragDropFinishedEventData*)
{
    endDragDisplay();
    return true;
}

bool DNDExplorerControl::onDragDropGetData(QZ::UIA::DragDropGetDataEventData* data)
{
    if (data == nullptr || !canElementsBeDragged(data->format))
        return false;
    data->data = onGetDragDropData(data->format);
    data->carry = false;
    return true;
}

bool DNDExplorerControl::onDragDropReceive(QZ::UIA::DragDropReceiveEventData* data)
{
    if (data == nullptr || !canElementsBeDropped(data->format))
        return false;
    // The drop place is not worked out again here; a subclass that reads getDropInfo gets the
    // result of the last setupDropInfo call.
    onSetDragDropData(data->format, data->data);
    return true;
}

void DNDExplorerControl::setupDropInfo(const QZ::GP::Point& p)
{
    m_aDropInfo = {0, eDropNone};
    if (!m_bDragging || (!canElementsBeDragged(m_hCurrentFormat) && !canElementsBeDropped(m_hCurrentFormat)))
        return;
    // A band is a sixth of the cell height. For a cell from y 100 to 160 the band is 10 and the
    // middle 130: inside the work area, up to 120 inserts before, 121 to 149 replaces, 150 to 180
    // inserts after, and from 181 on there is no drop. This holds when the cell allows both
    // inserting and replacing.
    const int band = int(float(getCellHeight()) * 0.16666667f);
    int c = getCellNumber(getColumnAt(p.x), getRowAt(p.y));
    if (c >= getNumCells())
        c = getNumCells() - 1;
    // With no cells the line above gives -1, so this keeps the index at 0 for an empty grid.
    c = std::max(c, 0);
    QZ::GP::Rect r;
    getCellRect(c, r);
    const int midY = (r.y1 + r.y2) / 2;
    const bool ins = canElementsBeInserted(m_hCurrentFormat, c);
    const bool rep = canElementsBeReplaced(m_hCurrentFormat, c);
    // Where only replacing is allowed the bands do not matter: the whole cell is the target.
    if (!ins && rep) {
        m_aDropInfo = {c, eDropReplace};
        return;
    }
    const QZ::GP::Rect& work = getWorkArea();
    // A pointer outside the work area still inserts at the nearest edge, whatever its distance
    // from the cell's middle.
    if (p.y < work.y1 && ins)
        m_aDropInfo = {c, eDropBefore};
    else if (p.y > work.y2 && ins)
        m_aDropInfo = {c, eDropAfter};
    else if (p.y <= midY - band && ins)
        m_aDropInfo = {c, eDropBefore};
    else if (midY + 2 * band <= p.y && p.y <= midY + 5 * band && ins)
        m_aDropInfo = {c, eDropAfter};
    else if (p.y > midY + 2 * band || p.y < midY - 2 * band)
        m_aDropInfo = {0, eDropNone};
    else
        m_aDropInfo = rep ? tDropInfo{c, eDropReplace} : tDropInfo{-1, eDropNone};
}

bool DNDExplorerControl::onTimer(int)
{
    // The timer keeps the scroll going while the pointer rests near an edge and sends no moves.
    if (m_bDragging)
        doAutoScroll();
    return false;
}

void DNDExplorerControl::doAutoScroll()
{
    const QZ::GP::Point p = getLastMousePosition();
    const QZ::GP::Rect& work = getWorkArea();
    const int dyTop = std::abs(p.y - work.y1), dyBottom = std::abs(work.y2 - p.y);
    const int dxLeft = std::abs(p.x - work.x1), dxRight = std::abs(work.x2 - p.x);
    // The speed grows towards the edge: 10 pixels from the top gives 10 - 50 = -40, and 10 from
    // the bottom gives 40. The near edge is tested first, so it wins in an area so small that both
    // are within the zone.
    auto speed = [](int near, int far) {
        if (near < kAutoScrollZone)
            return near - kAutoScrollZone;
        if (far < kAutoScrollZone)
            return kAutoScrollZone - far;
        return 0;
    };
    const int vy = speed(dyTop, dyBottom);
    const int vx = speed(dxLeft, dxRight);
    if (vx != 0 || vy != 0) {
        const QZ::GP::Point origin = getOrigin();
        // At speed -40 and cell height 100 the step is int(-8.0), so the origin moves by +8. The
        // cast drops fractions, so a product below 500 does not scroll.
        setOrigin(QZ::GP::Point(origin.x - int(float(vx * getColumnWidth()) * 0.002f),
                                origin.y - int(float(vy * getCellHeight()) * 0.002f)),
                  false);
        invalidate(0);
    }
    // The cells may have moved under a resting pointer, so the drop place is worked out again.
    setupDropInfo(p);
}

// ---- drawing

bool DNDExplorerControl::onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& region)
{
    ExplorerControl::onDraw(picture, region);
    if (!m_bDragging)
        return true;
    PictureClip state(picture);
    state.clipTo(getPosition());
    if (canElementsBeDragged(m_hCurrentFormat))
        drawDragShadow(picture);
    if (canElementsBeDropped(m_hCurrentFormat))
        drawDropMarker(picture);
    return true;
}

void DNDExplorerControl::drawDragShadow(QZ::UIA::Picture& picture)
{
    const QZ::GP::Point p = getLastMousePosition();
    picture.fillArea(p.x + 6, p.y + 6, getColumnWidth(), getCellHeight(), getDropShadowColor());
    if ((getModifiers() & QZ::UIA::eModOption) && canDNDCopy()) {
        // The first two points are the horizontal stroke of the plus and the last two the vertical
        // one, both centred on the pointer's offset of 18.
        QZ::GP::Point plus[4] = {{p.x + 12, p.y + 18}, {p.x + 24, p.y + 18}, {p.x + 18, p.y + 12}, {p.x + 18, p.y + 24}};
        picture.drawLines(plus, 4, getDNDTargetColor());
    }
}

void DNDExplorerControl::getGapCellRect(int cell, QZ::GP::Rect& r) const
{
    if (cell >= 0) {
        getCellRect(cell, r);
        return;
    }
    getCellRect(0, r);
    // The place before the first cell lies one row higher: with height 20 and spacing 2 it is 22
    // pixels above cell 0.
    const int step = getCellHeight() + getYSpaceBetweenCells();
    r.moveBy(0, -step);
}

void DNDExplorerControl::drawDropMarker(QZ::UIA::Picture& picture)
{
    const auto [cell, mode] = m_aDropInfo;
    const uint32_t colour = getDNDTargetColor();
    const int sx = getXSpaceBetweenCells(), sy = getYSpaceBetweenCells();
    if (mode == eDropReplace) {
        QZ::GP::Rect r;
        getCellRect(cell, r);
        picture.fillArea(r.x1, r.y1, r.getWidth(), r.getHeight(), getReplaceWarningColor());
        return;
    }
    if (mode != eDropBefore && mode != eDropAfter)
        return;
    // Both insert modes become one gap between two neighbours: before cell 3 and after cell 2 both
    // give prev 2 and next 3, and so the same marker.
    const int prev = mode == eDropBefore ? cell - 1 : cell;
    const int next = prev + 1;
    QZ::GP::Rect r;
    // After the last cell there is no next one, and only the half of the marker at prev is drawn.
    if (next < getNumCells()) {
        getCellRect(next, r);
        const int midY = (r.y1 + r.y2) / 2;
        const int top = r.y1 - sy;
        picture.fillArea(r.x1 - sx, top, sx, midY - top, colour);
        picture.fillArea(r.x2, top, sx, midY - top, colour);
        if (midY - top <= 1)
            picture.fillArea(r.x1, top - 1, r.getWidth(), sy + 1, colour);
        else
            picture.fillArea(r.x1, top, r.getWidth(), sy, colour);
    }
    getGapCellRect(prev, r);
    const int midY = (r.y1 + r.y2) / 2;
    picture.fillArea(r.x1 - sx, midY, sx, r.y2 + sy - midY, colour);
    picture.fillArea(r.x2, midY, sx, r.y2 + sy - midY, colour);
    // With a spacing under 2 the bar overlaps the cells by a pixel on both sides, so spacing 0
    // still shows a bar 2 pixels thick.
    if (sy >= 2)
        picture.fillArea(r.x1, r.y2, r.getWidth(), sy, colour);
    else
        picture.fillArea(r.x1, r.y2 - 1, r.getWidth(), sy + 2, colour);
}

} // namespace QZ::PM::GUI
