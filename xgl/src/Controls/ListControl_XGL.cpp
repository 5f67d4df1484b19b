#include "xgl/src/Controls/ListControl_XGL.h"

#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Services/CursorManager_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"
#include "xgl/src/Fonts/BasicFont_XGL.h"
#include "xgl/src/Detail/TextMeasure_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace QZ::XGL {

namespace {
// The frame timer that drives the drag auto-scroll.
constexpr uint32_t kListTimerID = 1;


GP::Rect normalisedRect(GP::Point a, GP::Point b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}
} // namespace

ListControl::ListControl() { setSelectable(true); }

ListControl::~ListControl() = default;

Control* ListControl::createControl() { return new ListControl; }

void ListControl::doRegister() { addControlClass(&ListControl::getClassID, &ListControl::createControl); }

// --- Rows ----------------------------------------------------------------

void ListControl::contentChanged()
{
    calcDrawArea();
    invalidate(0);
}

int ListControl::addEntry()
{
    m_collEntries.push_back(std::make_unique<Entry>());
    contentChanged();
    return getEntryCount() - 1;
}

void ListControl::removeEntry(int row)
{
    if (!isRow(row))
        return;
    m_collEntries.erase(m_collEntries.begin() + row);
    if (row == m_iAnchorRow)
        m_iAnchorRow = -1;
    contentChanged();
}

void ListControl::resize(int count, bool)
{
    count = std::max(count, 0);
    if (count < getEntryCount() && m_iAnchorRow >= count)
        m_iAnchorRow = -1;
    m_collEntries.resize(size_t(count));
    for (auto& entry : m_collEntries)
        if (!entry)
            entry = std::make_unique<Entry>();
    contentChanged();
}

void ListControl::clear()
{
    m_iAnchorRow = -1;
    m_collEntries.clear();
    contentChanged();
}

ListControl::Entry* ListControl::getEntry(int row) const { return isRow(row) ? m_collEntries[size_t(row)].get() : nullptr; }

int ListControl::getListIndex(const Entry* entry) const
{
    for (int row = 0; row < getEntryCount(); ++row)
        if (m_collEntries[size_t(row)].get() == entry)
            return row;
    return -1;
}

bool ListControl::setString(int row, int column, const char* text, const char* sortText)
{
    if (!isRow(row) || !isColumn(column))
        return false;
    if (isInEditMode() && row == m_iEditRow && column == m_iEditColumn)
        m_pEditor->setText(text ? text : "");
    Entry& entry = *m_collEntries[size_t(row)];
    entry.texts[column] = text ? text : "";
    entry.sortTexts[column] = sortText ? sortText : "";
    invalidate(0);
    return true;
}

bool ListControl::setUserData(int row, int value)
{
    if (!isRow(row))
        return false;
    m_collEntries[size_t(row)]->userData = value;
    return true;
}

bool ListControl::setIcon1Index(int row, int frame)
{
    if (!isRow(row))
        return false;
    m_collEntries[size_t(row)]->icon1Frame = frame;
    return true;
}

bool ListControl::setIcon2Index(int row, int frame)
{
    if (!isRow(row))
        return false;
    m_collEntries[size_t(row)]->icon2Frame = frame;
    return true;
}

int ListControl::findFromUserData(int value) const
{
    for (int row = 0; row < getEntryCount(); ++row)
        if (m_collEntries[size_t(row)]->userData == value)
            return row;
    return -1;
}

// --- Selection -------------------------------------------------------------

bool ListControl::notify(uint32_t event, uint32_t uiaEvent, UIA::EventData* data, int row, int column, bool onHeader,
                         bool onIcon)
{
    ListControlEventData report;
    report.uiaEvent = uiaEvent;
    report.eventData = data;
    report.row = row;
    report.column = column;
    report.onHeader = onHeader;
    report.onIcon = onIcon;
    return notifyListeners(event, &report, false);
}

void ListControl::setSelection(int row, bool select, bool notify, bool onIcon)
{
    if (!isRow(row))
        return;
    if (select && m_iSelectionMode != eSelectMultiple)
        clearSelection(notify);
    Entry& entry = *m_collEntries[size_t(row)];
    if (m_iSelectionMode == eSelectNone || entry.selected == select)
        return;
    if (select) {
        m_iAnchorRow = row;
        entry.selected = true;
        entry.selectionOrder = getNextSelectionOrder();
        if (notify)
            this->notify(eLstSelected, 0, nullptr, row, -1, false, onIcon);
    } else {
        if (row == m_iAnchorRow)
            m_iAnchorRow = -1;
        entry.selected = false;
        entry.selectionOrder = 0;
        if (notify)
            this->notify(eLstDeselected, 0, nullptr, row, -1, false, onIcon);
    }
    invalidate(0);
}

void ListControl::clearSelection(bool notify)
{
    for (int row = 0; row < getEntryCount(); ++row) {
        Entry& entry = *m_collEntries[size_t(row)];
        if (entry.selected && notify)
            this->notify(eLstDeselected, 0, nullptr, row, -1);
        entry.selected = false;
        entry.selectionOrder = 0;
    }
    m_iAnchorRow = -1;
    m_iSelectionCounter = 0;
    invalidate(0);
}

int ListControl::getSelectedEntry() const
{
    if (m_iSelectionMode != eSelectSingle)
        return -1;
    for (int row = 0; row < getEntryCount(); ++row)
        if (m_collEntries[size_t(row)]->selected)
            return row;
    return -1;
}

void ListControl::getSelectedEntrys(std::vector<const Entry*>& out) const
{
    out.clear();
    for (const auto& entry : m_collEntries)
        if (entry->selected)
            out.push_back(entry.get());
}

void ListControl::setHighlighted(int row, bool highlighted)
{
    if (!isRow(row) || m_collEntries[size_t(row)]->highlighted == highlighted)
        return;
    m_collEntries[size_t(row)]->highlighted = highlighted;
    invalidate(0);
}

void ListControl::clearHighlighted()
{
    for (auto& entry : m_collEntries)
        entry->highlighted = false;
    invalidate(0);
}

// --- Columns and look ------------------------------------------------------

void ListControl::setColumnWidth(int column, int width)
{
    if (isColumn(column) && m_columns[column].width != width) {
        m_columns[column].width = width;
        contentChanged();
    }
}

int ListControl::getColumnWidth(int column) const { return isColumn(column) ? m_columns[column].width : -1; }

void ListControl::setColumnMinWidth(int column, int width)
{
    if (isColumn(column))
        m_columns[column].minWidth = width;
}

void ListControl::setColumnSortDirection(int column, int direction)
{
    if (isColumn(column))
        m_columns[column].sortDirection = direction < 0 ? -1 : 1;
}

int ListControl::getColumnSortDirection(int column) const { return isColumn(column) ? m_columns[column].sortDirection : 1; }

void ListControl::setColumnHeaderText(int column, const char* text)
{
    if (isColumn(column)) {
        m_columns[column].headerText = text ? text : "";
        invalidate(0);
    }
}

void ListControl::setColumnEditable(int column, bool editable)
{
    if (isColumn(column))
        m_columns[column].editable = editable;
}

const ListControl::Column* ListControl::getColumn(int column) const { return isColumn(column) ? &m_columns[column] : nullptr; }

void ListControl::setHeaderHidden(bool hidden)
{
    if (hidden != m_bHeaderHidden) {
        m_bHeaderHidden = hidden;
        contentChanged();
    }
}

void ListControl::setColumnSpacing(int32_t pixels)
{
    if (pixels != m_iColumnSpacing) {
        m_iColumnSpacing = pixels;
        contentChanged();
    }
}

void ListControl::setLineSpacing(int32_t pixels)
{
    if (pixels != m_iLineSpacing) {
        m_iLineSpacing = pixels;
        contentChanged();
    }
}

void ListControl::setIconSpacing(int32_t pixels)
{
    if (pixels != m_iIconSpacing) {
        m_iIconSpacing = pixels;
        contentChanged();
    }
}

void ListControl::setIcon1ExternalPicture(UIA::Picture* picture)
{
    m_pIcon1 = picture;
    m_bIcon1Managed = false;
    contentChanged();
}

void ListControl::setIcon2ExternalPicture(UIA::Picture* picture)
{
    m_pIcon2 = picture;
    m_bIcon2Managed = false;
    contentChanged();
}

void ListControl::textChanged(bool changed)
{
    if (changed)
        contentChanged();
}

void ListControl::setHeaderTextBorders(int left, int top, int right, int bottom)
{
    m_header.setTextBorderLeft(left);
    m_header.setTextBorderTop(top);
    m_header.setTextBorderRight(right);
    m_header.setTextBorderBottom(bottom);
    contentChanged();
}

void ListControl::setListTextBorders(int left, int top, int right, int bottom)
{
    m_list.setTextBorderLeft(left);
    m_list.setTextBorderTop(top);
    m_list.setTextBorderRight(right);
    m_list.setTextBorderBottom(bottom);
    contentChanged();
}

void ListControl::setHeaderTextPanelPropertiesFrom(const DETAIL::TextPanelItem& item)
{
    m_header.setTextPanelPropertiesFrom(item);
    contentChanged();
}

void ListControl::setListTextPanelPropertiesFrom(const DETAIL::TextPanelItem& item)
{
    m_list.setTextPanelPropertiesFrom(item);
    contentChanged();
}

// --- Geometry --------------------------------------------------------------

int ListControl::getIconHeight() const
{
    return std::max(m_pIcon1 ? m_pIcon1->getAnimationHeight() : 0, m_pIcon2 ? m_pIcon2->getAnimationHeight() : 0);
}

int ListControl::getIconsWidth() const
{
    int width = 0;
    if (m_pIcon1)
        width += m_pIcon1->getAnimationWidth() + m_iIconSpacing;
    if (m_pIcon2)
        width += m_pIcon2->getAnimationWidth() + m_iIconSpacing;
    return width;
}

int ListControl::getLineHeight() const
{
    // A negative line spacing from a record must not make the line empty:
    // rows are counted by dividing by it.
    return std::max(1, std::max(m_list.getItemHeight(), getIconHeight()) + m_iLineSpacing);
}

int ListControl::getLineWidth() const
{
    int width = 0;
    for (const Column& column : m_columns)
        if (column.width >= 0)
            width += column.width + m_iColumnSpacing;
    return width;
}

void ListControl::getTotalSize(int& width, int& height)
{
    width = getLineWidth();
    height = getEntryCount() * getLineHeight() + headerLineHeight();
}

GP::Rect ListControl::getRowArea() const
{
    GP::Rect area = getDrawArea();
    area.y1 += headerLineHeight();
    return area;
}

int ListControl::rowTop(int row) const { return getDrawArea().y1 + getScrollOffset().y + headerLineHeight() + row * getLineHeight(); }

GP::Rect ListControl::getCellPos(int row, int column) const
{
    int left = getDrawArea().x1 + getScrollOffset().x;
    for (int c = 0; c < column && c < kMaxColumns; ++c)
        if (m_columns[c].width > 0)
            left += m_columns[c].width + m_iColumnSpacing;
    const int width = isColumn(column) ? m_columns[column].width : 0;
    const int top = rowTop(row);
    return {left, top, left + width, top + getLineHeight() - m_iLineSpacing};
}

int ListControl::findHeader(GP::Point point) const
{
    const GP::Rect& area = getDrawArea();
    if (!isHeaderShown() || point.y < area.y1 || point.y >= area.y2 || point.y >= area.y1 + getLineHeight())
        return -1;
    int x = area.x1 + getScrollOffset().x;
    for (int c = 0; c < kMaxColumns; ++c) {
        if (m_columns[c].width < 0)
            continue;
        const int next = x + m_columns[c].width + m_iColumnSpacing;
        if (point.x >= x && point.x < next)
            return c;
        x = next;
    }
    return -1;
}

int ListControl::findHeaderSplit(GP::Point point) const
{
    const GP::Rect& area = getDrawArea();
    if (point.y < area.y1 || point.y >= area.y1 + getLineHeight())
        return -1;
    int x = area.x1 + getScrollOffset().x;
    for (int c = 0; c < kMaxColumns; ++c) {
        if (m_columns[c].width < 0)
            continue;
        const int splitLeft = x + m_columns[c].width - 1;
        if (point.x >= splitLeft && point.x < splitLeft + m_iColumnSpacing + 2)
            return c;
        x += m_columns[c].width + m_iColumnSpacing;
    }
    return -1;
}

int ListControl::findFromClick(GP::Point point, int& column, bool& onIcon, bool& onHeader) const
{
    column = -1;
    onIcon = false;
    onHeader = false;
    const GP::Rect& area = getDrawArea();
    if (!area.contains(point.x, point.y))
        return -1;
    const int header = findHeader(point);
    if (header >= 0) {
        column = header;
        onHeader = true;
        return -1;
    }
    const int x0 = area.x1 + getScrollOffset().x;
    if (point.x < x0 || point.x >= x0 + getLineWidth())
        return -1;
    const int top = rowTop(0);
    if (point.y < top)
        return -1;
    const int row = (point.y - top) / getLineHeight();
    if (!isRow(row))
        return -1;
    if (m_columns[0].width > 0)
        onIcon = point.x < x0 + getIconsWidth();
    int x = x0;
    for (int c = 0; c < kMaxColumns; ++c) {
        if (m_columns[c].width < 0)
            continue;
        const int next = x + m_columns[c].width + m_iColumnSpacing;
        if (m_columns[c].width > 0 && point.x >= x && point.x < next) {
            column = c;
            return row;
        }
        x = next;
    }
    return -1;
}

// --- View ------------------------------------------------------------------

void ListControl::moveScrollOffset(int dx, int dy)
{
    const GP::Point before = getScrollOffset();
    setScrollOffset({before.x + dx, before.y + dy});
    const GP::Point after = getScrollOffset();
    // The rubber band stays on the content it was drawn over.
    const GP::Point moved(after.x - before.x, after.y - before.y);
    m_rubberFrom = GP::Point(m_rubberFrom.x + moved.x, m_rubberFrom.y + moved.y);
    m_rubberTo = GP::Point(m_rubberTo.x + moved.x, m_rubberTo.y + moved.y);
    invalidate(0);
}

bool ListControl::scrollToView(int row, int, bool center)
{
    const int line = getLineHeight();
    const int y = row * line;
    const int visible = getDrawArea().getHeight() - headerLineHeight();
    const int offset = getScrollOffset().y;
    int wanted = offset;
    if (center)
        wanted = visible / 2 - y;
    else if (y + offset < 0)
        wanted = -y;
    else if (y + line + offset > visible)
        wanted = visible - y - line;
    if (wanted != offset)
        moveScrollOffset(0, wanted - offset);
    invalidate(0);
    return true;
}

int ListControl::getTopEntryVisible() const
{
    const int top = -getScrollOffset().y / getLineHeight();
    return std::max(std::min(top, getEntryCount() - 1), 0);
}

int ListControl::getNumEntriesVisible() const
{
    return getDrawArea().getHeight() / getLineHeight() - (isHeaderShown() ? 1 : 0);
}

// --- Sorting ---------------------------------------------------------------

int ListControl::compareKeys(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return 0;
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::toupper(static_cast<unsigned char>(a[i]));
        const int cb = std::toupper(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    return 0;
}

int ListControl::compareRows(const Entry& a, const Entry& b, int column) const
{
    const bool bySortText = !a.sortTexts[column].empty() && !b.sortTexts[column].empty();
    return bySortText ? compareKeys(a.sortTexts[column], b.sortTexts[column])
                      : compareKeys(a.texts[column], b.texts[column]);
}

void ListControl::sortByColumn(int column)
{
    if (!isColumn(column))
        return;
    const int direction = m_columns[column].sortDirection;
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (size_t i = 1; i < m_collEntries.size(); ++i) {
            if (compareRows(*m_collEntries[i - 1], *m_collEntries[i], column) * direction > 0) {
                std::swap(m_collEntries[i - 1], m_collEntries[i]);
                swapped = true;
            }
        }
    }
}

// --- Drawing ---------------------------------------------------------------

void ListControl::fitText(const DETAIL::TextItem& item, const char* text, int width, char (&out)[kMaxFittedText + 1])
{
    const size_t length = std::min(std::strlen(text ? text : ""), kMaxFittedText);
    std::memcpy(out, text ? text : "", length);
    out[length] = 0;
    if (length == 0 || DETAIL::getTextWidth(item, out) <= width)
        return;
    size_t last = length - 1;
    out[last] = '~';
    while (last > 0 && DETAIL::getTextWidth(item, out) > width) {
        out[last] = 0;
        out[--last] = '~';
    }
}

void ListControl::onDraw(UIA::Picture& picture)
{
    const GP::Rect& rect = getPosition();
    if (getBackgroundColor() >> 24)
        picture.fillArea(rect.x1, rect.y1, rect.getWidth(), rect.getHeight(), getBackgroundColor());
    ScrollablePaneControl::onDraw(picture);

    const GP::Rect& area = getDrawArea();
    DETAIL::PictureClipScope areaClip(picture, area.x1, area.y1, area.getWidth(), area.getHeight());
    if (isHeaderShown())
        drawHeader(picture, area);
    const GP::Rect rows = getRowArea();
    DETAIL::PictureClipScope rowsClip(picture, rows.x1, rows.y1, rows.getWidth(), rows.getHeight());
    const int x0 = area.x1 + getScrollOffset().x;
    const int line = getLineHeight();
    for (int row = 0; row < getEntryCount(); ++row) {
        const int top = rowTop(row);
        if (top >= rows.y2)
            break;
        if (top + line >= rows.y1)
            drawLine(picture, x0, top, row, rows);
    }
    if (m_bRubberBand)
        drawRubberBand(picture);
}

void ListControl::drawHeader(UIA::Picture& picture, const GP::Rect& bounds)
{
    if (!DETAIL::hasTextFont(m_header))
        return;
    const int height = m_header.getItemHeight();
    int x = bounds.x1 + getScrollOffset().x;
    char fitted[kMaxFittedText + 1];
    for (const Column& column : m_columns) {
        if (column.width < 0)
            continue;
        const GP::Rect cell(x, bounds.y1, x + column.width, bounds.y1 + height);
        if (!cell.isEmpty() && column.width > 0 && cell.overlaps(bounds)) {
            fitText(m_header, column.headerText.c_str(), column.width, fitted);
            m_header.draw(picture, cell, 0, cell.intersection(bounds));
            m_header.drawText(picture, cell, cell, fitted, false, 0);
        }
        x += column.width + m_iColumnSpacing;
    }
}

void ListControl::fillLine(UIA::Picture& picture, int x, int y, int h, uint32_t colour) const
{
    picture.fillArea(x, y, getLineWidth(), h, colour);
}

void ListControl::drawMarks(UIA::Picture& picture, int x, int y, int h, const Entry& entry) const
{
    if (entry.highlighted)
        fillLine(picture, x, y, h, m_uHighlightColor);
    if (entry.selected)
        fillLine(picture, x, y, h, m_uSelectionColor);
}

void ListControl::putIcons(UIA::Picture& picture, int x, int y, const Entry& entry) const
{
    if (entry.icon1Frame != -1 && m_pIcon1)
        picture.putPicture(x, y, *m_pIcon1, uint32_t(entry.icon1Frame), nullptr);
    if (entry.icon2Frame != -1 && m_pIcon2)
        picture.putPicture(x + m_iIconSpacing + (m_pIcon1 ? m_pIcon1->getAnimationWidth() : 0), y, *m_pIcon2,
                           uint32_t(entry.icon2Frame), nullptr);
}

void ListControl::drawLine(UIA::Picture& picture, int x, int y, int row, const GP::Rect& bounds)
{
    const Entry& entry = *m_collEntries[size_t(row)];
    const int h = getLineHeight() - m_iLineSpacing;
    if (m_bMarksUnder)
        drawMarks(picture, x, y, h, entry);
    int left = x;
    bool first = true;
    char fitted[kMaxFittedText + 1];
    for (int c = 0; c < kMaxColumns; ++c) {
        const int width = m_columns[c].width;
        if (width < 0)
            continue;
        if (left >= bounds.x2)
            break;
        if (left + width + m_iColumnSpacing >= bounds.x1) {
            const int available = width - (first ? getIconsWidth() : 0);
            const bool edited = row == m_iEditRow && c == m_iEditColumn && isInEditMode();
            if (!edited && available > 0) {
                fitText(m_list, entry.texts[c].c_str(), available, fitted);
                drawCell(picture, row, c, GP::Rect(left, y, left + width, y + h), fitted,
                         entry.selected || entry.highlighted);
            }
            if (m_bGrid)
                picture.fillArea(left + width, y, m_iColumnSpacing, h, m_uGridColor);
        }
        first = false;
        left += width + m_iColumnSpacing;
    }
    if (m_bGrid)
        picture.fillArea(x, y + h, getLineWidth(), m_iLineSpacing, m_uGridColor);
    putIcons(picture, x, y, entry);
    if (!m_bMarksUnder)
        drawMarks(picture, x, y, h, entry);
    if (row == m_iDropMarkerRow)
        fillLine(picture, x, y, kDropMarkerHeight, kDropMarkerColor);
}

void ListControl::drawCell(UIA::Picture& picture, int, int column, const GP::Rect& cell, const char* text, bool marked)
{
    const eDrawMode mode = m_list.getDrawMode();
    const int32_t border = m_list.getTextBorderLeft();
    if (marked && m_bMarksUnder)
        m_list.setDrawMode(eDrawNothing);
    if (column == 0)
        m_list.setTextBorderLeft(border + getIconsWidth());
    m_list.draw(picture, cell, 0, cell);
    m_list.drawText(picture, cell, cell, text, marked, 0);
    m_list.setDrawMode(mode);
    m_list.setTextBorderLeft(border);
}

void ListControl::drawRubberBand(UIA::Picture& picture) const
{
    const GP::Rect band = normalisedRect(m_rubberFrom, m_rubberTo);
    const int w = band.getWidth();
    const int h = band.getHeight();
    picture.drawLineH(band.x1, band.y1, w, m_uRubberBandColor);
    picture.drawLineH(band.x1, band.y2, w, m_uRubberBandColor);
    picture.drawLineV(band.x1, band.y1, h, m_uRubberBandColor);
    picture.drawLineV(band.x2, band.y1, h, m_uRubberBandColor);
}

// --- Life cycle ------------------------------------------------------------

void ListControl::onInit(Form* form)
{
    // Initialised again by the same form (the form's init after its deInit),
    // the list finds its editor, items and pictures still there.
    if (m_pEditor && form && getForm() == form)
        return;
    ScrollablePaneControl::onInit(form);
    if (m_uIcon1PictureID && !m_pIcon1) {
        m_pIcon1 = allocPicture(m_uIcon1PictureID);
        m_bIcon1Managed = m_pIcon1 != nullptr;
    }
    if (m_uIcon2PictureID && !m_pIcon2) {
        m_pIcon2 = allocPicture(m_uIcon2PictureID);
        m_bIcon2Managed = m_pIcon2 != nullptr;
    }
    initTextPanelItem(m_header);
    initTextPanelItem(m_list);
    using UIA::CursorManager;
    m_cursors[eCursorArrow] = CursorManager::s_hStdCursors[CursorManager::eArrow];
    m_cursors[eCursorResize] = CursorManager::s_hStdCursors[CursorManager::eResizeHorizontal];
    m_cursors[eCursorHand] = CursorManager::s_hStdCursors[CursorManager::ePointingHand];
    m_cursors[eCursorCross] = CursorManager::s_hStdCursors[CursorManager::eCrossHair];
    if (form)
        createEditor(*form);
    setTimer(kListTimerID, 0);
    calcDrawArea();
}

void ListControl::createEditor(Form& form)
{
    if (m_pEditor)
        return;
    m_pEditor = new TextEditControl;
    m_pEditor->setID(getID() | kEditorIDBit);
    m_pEditor->setFontID(m_list.getFontID());
    m_pEditor->setFormLayer(getFormLayer() + 1);
    form.addControl(m_pEditor);
    m_pEditor->setVisible(false);
    m_pEditor->addEventListener(this);
}

void ListControl::onDestroy()
{
    TextEditControl* editor = m_pEditor;
    m_pEditor = nullptr;
    m_iEditRow = m_iEditColumn = -1;
    // The form may have deleted the editor already when it goes down.
    if (Form* form = getForm(); form && editor && form->getControl(getID() | kEditorIDBit) == editor) {
        editor->removeEventListener(this);
        delete form->detachControl(editor->getID());
    }
    deleteTimer(kListTimerID);
    if (m_bIcon1Managed)
        releasePicture(m_uIcon1PictureID);
    if (m_bIcon2Managed)
        releasePicture(m_uIcon2PictureID);
    if (m_bIcon1Managed)
        m_pIcon1 = nullptr;
    if (m_bIcon2Managed)
        m_pIcon2 = nullptr;
    m_bIcon1Managed = m_bIcon2Managed = false;
    deInitTextPanelItem(m_header);
    deInitTextPanelItem(m_list);
    ScrollablePaneControl::onDestroy();
}

// --- Record ----------------------------------------------------------------

bool ListControl::read(GP::Stream& stream)
{
    if (!Control::read(stream))
        return false;
    const uint32_t version = stream.readU32();
    if (!stream.isOk() || version == 0 || !DETAIL::isKnownRecordVersion(version, kRecordVersion, "List control"))
        return false;
    if (version == 1)
        return stream.isOk();
    if (!m_header.read(stream))
        return false;
    if (version >= 6) {
        if (!m_list.read(stream))
            return false;
    } else {
        // Older records give the rows only a font and its alignments.
        DETAIL::TextItem text;
        if (!text.read(stream))
            return false;
        m_list.setFontID(text.getFontID());
        m_list.setHorzAlignment(text.getHorzAlignment());
        m_list.setVertAlignment(text.getVertAlignment());
    }
    if (version >= 3)
        m_iSelectionMode = stream.readS32();
    if (version >= 4) {
        m_iColumnSpacing = stream.readS32();
        m_iLineSpacing = stream.readS32();
    }
    if (version >= 7)
        m_iIconSpacing = stream.readS32();
    if (version >= 5) {
        setBackgroundColor(stream.readU32());
        setBarColor(stream.readU32());
        m_uSelectionColor = stream.readU32();
        m_uHighlightColor = stream.readU32();
        if (version <= 7)
            stream.readU32(); // unused word
        m_uRubberBandColor = stream.readU32();
        m_bGrid = stream.readBoolean();
        m_uGridColor = stream.readU32();
    }
    if (version >= 7) {
        m_uIcon1PictureID = stream.readU32();
        m_uIcon2PictureID = stream.readU32();
    }
    if (version >= 8)
        m_bSortable = stream.readBoolean();
    if (version >= 9)
        m_bMarksUnder = stream.readBoolean();
    calcDrawArea();
    return stream.isOk();
}

bool ListControl::write(GP::Stream& stream)
{
    if (!Control::write(stream))
        return false;
    stream.writeU32(kRecordVersion);
    m_header.write(stream);
    m_list.write(stream);
    stream.writeS32(m_iSelectionMode);
    stream.writeS32(m_iColumnSpacing);
    stream.writeS32(m_iLineSpacing);
    stream.writeS32(m_iIconSpacing);
    stream.writeU32(getBackgroundColor());
    stream.writeU32(getBarColor());
    stream.writeU32(m_uSelectionColor);
    stream.writeU32(m_uHighlightColor);
    stream.writeU32(m_uRubberBandColor);
    stream.writeBoolean(m_bGrid);
    stream.writeU32(m_uGridColor);
    stream.writeU32(m_uIcon1PictureID);
    stream.writeU32(m_uIcon2PictureID);
    stream.writeBoolean(m_bSortable);
    stream.writeBoolean(m_bMarksUnder);
    return stream.isOk();
}

// --- Events ----------------------------------------------------------------

// --- Cell editing ------------------------------------------------------------

bool ListControl::isInEditMode() const { return m_pEditor && m_pEditor->isVisible(); }

bool ListControl::startEditMode(int row, int column)
{
    leaveEditMode(false, 0, nullptr);
    if (!m_pEditor || !isRow(row) || !isColumn(column))
        return false;
    GP::Rect cell = getCellPos(row, column);
    if (column == 0)
        cell.x1 += getIconsWidth();
    cell = GP::Rect(cell.x1 + m_list.getTextBorderLeft(), cell.y1 + m_list.getTextBorderTop(),
                    cell.x2 - m_list.getTextBorderRight(), cell.y2 - m_list.getTextBorderBottom());
    m_pEditor->setPosition(cell);
    m_pEditor->setText(m_collEntries[size_t(row)]->texts[column]);
    m_pEditor->setVisible(true);
    m_pEditor->setEnable(true);
    m_iEditRow = row;
    m_iEditColumn = column;
    if (m_pEditor->startEditMode(cell.getTopLeft()))
        return true;
    leaveEditMode(false, 0, nullptr);
    return false;
}

void ListControl::leaveEditMode(bool accept, uint32_t uiaEvent, UIA::EventData* data)
{
    if (!isInEditMode())
        return;
    const bool running = m_pEditor->getEditState() != TextEditControl::eIdle;
    if (accept && running) {
        // Commits the text (100001 writes the cell); the editor's end of the
        // gesture (100005) comes back here and finishes the edit.
        m_pEditor->endEditMode(uiaEvent, data);
        if (!isInEditMode())
            return;
    }
    m_pEditor->setVisible(false);
    if (accept)
        notify(eLstEditAccepted, uiaEvent, data, m_iEditRow, m_iEditColumn);
    m_pEditor->setEnable(false);
    m_iEditRow = m_iEditColumn = -1;
    if (!accept && running) {
        // The editor is hidden now, so its end notice changes nothing here.
        m_pEditor->cancelEditMode();
        m_pEditor->cancelEdit(0, nullptr);
    }
    invalidate(0);
}

void ListControl::cancelEditMode()
{
    notify(eLstEditCancelled, 0, nullptr, m_iEditRow, m_iEditColumn);
    leaveEditMode(false, 0, nullptr);
}

bool ListControl::onControlEvent(uint32_t controlID, uint32_t event, ControlEventData* data)
{
    if (!m_pEditor || controlID != m_pEditor->getID())
        return false;
    if (event == eCtlValueChanged)
        setString(m_iEditRow, m_iEditColumn, m_pEditor->getText().c_str(), nullptr);
    else if (event == eCtlEditEnd)
        leaveEditMode(true, data ? data->uiaEvent : 0, data ? data->eventData : nullptr);
    return true;
}

bool ListControl::filterWhileEditing(uint32_t event, UIA::EventData* data)
{
    if (!isInEditMode())
        return false;
    if (m_pEditor->getEditState() == TextEditControl::eIdle) {
        if (event != UIA::eEvtTimer)
            leaveEditMode(true, event, data);
        return false;
    }
    if (event == UIA::eEvtMouseWheel)
        return true;
    if (event == UIA::eEvtMouseButton && data) {
        auto& mouse = *static_cast<UIA::MouseButtonEventData*>(data);
        int column = -1;
        bool onIcon = false, onHeader = false;
        const int row = findFromClick({mouse.x, mouse.y}, column, onIcon, onHeader);
        if (mouse.action != 2 && (row != m_iEditRow || column != m_iEditColumn))
            leaveEditMode(true, event, data);
    }
    return false;
}

bool ListControl::endCaptureGesture()
{
    if (!m_bRubberBand && m_iSplitColumn < 0)
        return false;
    m_bRubberBand = false;
    m_iSplitColumn = -1;
    releaseMouseCapture();
    invalidate(0);
    return true;
}

bool ListControl::onEvent(uint32_t event, UIA::EventData* data)
{
    if (event == eTkCaptureLost) {
        m_bDragArmed = false;
        if (endCaptureGesture())
            return true;
    }
    if (filterWhileEditing(event, data) || ScrollablePaneControl::onEvent(event, data))
        return true;
    switch (event) {
    case UIA::eEvtMouseButton:
        return data && onMouseButton(*static_cast<UIA::MouseButtonEventData*>(data));
    case UIA::eEvtMouseMove:
        return data && onMouseMove(*static_cast<UIA::MouseMoveEventData*>(data));
    case UIA::eEvtTimer:
        if (m_iDragScrollSpeed != 0) {
            setScrollOffset({getScrollOffset().x, getScrollOffset().y + m_iDragScrollSpeed});
            invalidate(0);
        }
        return false;
    case UIA::eEvtMouseLeave:
        m_bDragArmed = false;
        if (m_iDropMarkerRow != -1) {
            m_iDropMarkerRow = -1;
            invalidate(0);
        }
        m_iDragScrollSpeed = 0;
        return false;
    case UIA::eEvtDragOver:
        return m_bDragAndDrop && data && onDragOver(*static_cast<UIA::DragDropRequestEventData*>(data));
    case UIA::eEvtDrop:
        notify(eLstDrop, event, data, m_iDropMarkerRow, -1);
        return true;
    case UIA::eEvtDragGetData:
        if (!m_bDragAndDrop)
            return false;
        notify(eLstGetDragData, event, data, m_iPendingDropRow, -1);
        return true;
    case UIA::eEvtDragFinished:
        if (m_iDropMarkerRow != -1) {
            m_iDropMarkerRow = -1;
            m_iPendingDropRow = -1;
            invalidate(0);
        }
        m_iDragScrollSpeed = 0;
        return true;
    default:
        return false;
    }
}

bool ListControl::onMouseButton(UIA::MouseButtonEventData& mouse)
{
    int column = -1;
    bool onIcon = false;
    bool onHeader = false;
    const int row = findFromClick({mouse.x, mouse.y}, column, onIcon, onHeader);
    if (m_iSplitColumn < 0 && !m_bRubberBand)
        notify(eLstMouseButton, UIA::eEvtMouseButton, &mouse, row, column, onHeader, onIcon);
    if (mouse.button != 1)
        return false;
    const bool shift = mouse.modifiers & UIA::eModShift;
    const bool command = mouse.modifiers & UIA::eModCommand;
    if (mouse.action == 2) {
        m_bDragArmed = false;
        if (!endCaptureGesture() && row >= 0 && !shift && !command) {
            if (m_collEntries[size_t(row)]->selected || m_iSelectionMode == eSelectNone)
                for (int other = 0; other < getEntryCount(); ++other)
                    if (other != row)
                        setSelection(other, false, true, false);
        }
        return true;
    }
    const bool multiple = m_iSelectionMode == eSelectMultiple;
    if (onHeader && onHeaderPress(mouse, column))
        return true;
    if (row < 0)
        onPressOffRows(mouse, multiple && shift);
    else if (multiple && shift)
        onShiftPress(row, onIcon, command);
    else if (multiple && command)
        setSelection(row, !m_collEntries[size_t(row)]->selected, true, onIcon);
    else if (onPlainPress(mouse, row, column, onIcon))
        return true;
    if (mouse.action == 3)
        m_bDragArmed = false;
    invalidate(0);
    return true;
}

bool ListControl::onHeaderPress(UIA::MouseButtonEventData& mouse, int column)
{
    const int split = findHeaderSplit({mouse.x, mouse.y});
    if (split >= 0) {
        m_iSplitColumn = split;
        m_iSplitStartX = mouse.x;
        m_iSplitStartWidth = m_columns[split].width;
        setMouseCapture();
        return true;
    }
    if (!m_bSortable || column < 0)
        return false;
    m_columns[column].sortDirection = -m_columns[column].sortDirection;
    sortByColumn(column);
    notify(eLstSorted, UIA::eEvtMouseButton, &mouse, -1, column, true, false);
    invalidate(0);
    return true;
}

void ListControl::onPressOffRows(UIA::MouseButtonEventData& mouse, bool shift)
{
    if (m_iSelectionMode != eSelectMultiple)
        return;
    if (!shift) {
        clearSelection(false);
        notify(eLstDeselected, UIA::eEvtMouseButton, &mouse, -1, -1);
    }
    const GP::Rect& area = getDrawArea();
    const bool inHeaderLine = isHeaderShown() && mouse.y >= area.y1 && mouse.y < area.y1 + getLineHeight();
    if (!inHeaderLine) {
        m_bRubberBand = true;
        m_rubberFrom = m_rubberTo = GP::Point(mouse.x, mouse.y);
        setMouseCapture();
    }
}

void ListControl::onShiftPress(int row, bool onIcon, bool command)
{
    if (!isRow(m_iAnchorRow))
        m_iAnchorRow = row;
    const int from = std::min(m_iAnchorRow, row);
    const int to = std::max(m_iAnchorRow, row);
    for (int r = from; r <= to; ++r)
        setSelection(r, true, true, onIcon);
    if (command)
        setSelection(row, !m_collEntries[size_t(row)]->selected, true, onIcon);
}

bool ListControl::onPlainPress(UIA::MouseButtonEventData& mouse, int row, int column, bool onIcon)
{
    if (!m_collEntries[size_t(row)]->selected && m_iSelectionMode != eSelectNone) {
        clearSelection(true);
        setSelection(row, true, true, onIcon);
    } else if (!onIcon && (!m_bDragSource || mouse.action == 3)) {
        notify(eLstActivated, UIA::eEvtMouseButton, &mouse, row, column);
        if (m_columns[column].editable && startEditMode(row, column))
            return true;
    }
    if (m_bDragSource)
        m_bDragArmed = true;
    return false;
}

bool ListControl::onMouseMove(const UIA::MouseMoveEventData& mouse)
{
    const GP::Point point(mouse.x, mouse.y);
    if (m_bRubberBand) {
        m_rubberTo = point;
        updateRubberBandSelection(mouse.modifiers & UIA::eModShift);
        scrollTowards(point);
        invalidate(0);
        setCursorKind(eCursorCross);
        return true;
    }
    if (m_iSplitColumn >= 0) {
        Column& column = m_columns[m_iSplitColumn];
        column.width = std::max(m_iSplitStartWidth + (mouse.x - m_iSplitStartX), column.minWidth);
        notify(eLstColumnResized, 0, nullptr, -1, m_iSplitColumn);
        calcDrawArea();
        invalidate(0);
        setCursorKind(eCursorResize);
        return true;
    }
    if (m_bDragArmed) {
        m_bDragArmed = false;
        notify(eLstStartDrag, UIA::eEvtMouseMove, const_cast<UIA::MouseMoveEventData*>(&mouse), -1, -1);
        setCursorKind(eCursorDefault);
        return true;
    }
    const GP::Rect& area = getDrawArea();
    const bool inHeaderLine = isHeaderShown() && point.x >= area.x1 && point.x < area.x2 && point.y >= area.y1 &&
                              point.y < area.y1 + getLineHeight();
    setCursorKind(!inHeaderLine ? eCursorDefault : findHeaderSplit(point) >= 0 ? eCursorResize : eCursorArrow);
    return false;
}

void ListControl::setCursorKind(eCursorKind kind)
{
    if (kind == m_eCursorKind)
        return;
    m_eCursorKind = kind;
    if (kind == eCursorDefault)
        resetCursor();
    else
        setCursor(m_cursors[kind]);
}

void ListControl::updateRubberBandSelection(bool shift)
{
    const GP::Rect band = normalisedRect(m_rubberFrom, m_rubberTo);
    int width = 0;
    int height = 0;
    getTotalSize(width, height);
    const int left = getDrawArea().x1 + getScrollOffset().x;
    const int line = getLineHeight();
    for (int row = 0; row < getEntryCount(); ++row) {
        const int top = rowTop(row);
        const GP::Rect rowRect(left, top, left + width, top + line);
        if (!band.isEmpty() && !rowRect.isEmpty() && band.overlaps(rowRect))
            setSelection(row, true, true, false);
        else if (!shift)
            setSelection(row, false, true, false);
    }
}

void ListControl::scrollTowards(GP::Point point)
{
    const GP::Rect rows = getRowArea();
    int dx = 0;
    int dy = 0;
    if (point.x < rows.x1)
        dx = rows.x1 - point.x;
    else if (point.x > rows.x2)
        dx = -(point.x - rows.x2);
    if (point.y < rows.y1)
        dy = rows.y1 - point.y;
    else if (point.y > rows.y2)
        dy = -(point.y - rows.y2);
    if (dx || dy)
        moveScrollOffset(dx, dy);
}

bool ListControl::onDragOver(UIA::DragDropRequestEventData& drag)
{
    int column = -1;
    bool onIcon = false;
    bool onHeader = false;
    m_iPendingDropRow = findFromClick({drag.x, drag.y}, column, onIcon, onHeader);
    if (notify(eLstDragOver, UIA::eEvtDragOver, &drag, m_iPendingDropRow, -1))
        drag.target = this;
    else
        m_iPendingDropRow = -1;
    const GP::Rect rows = getRowArea();
    m_iDragScrollSpeed = 0;
    if (rows.contains(drag.x, drag.y)) {
        if (drag.y < rows.y1 + kDragScrollZone)
            m_iDragScrollSpeed = kDragScrollMaxSpeed + (rows.y1 - drag.y);
        else if (drag.y > rows.y2 - kDragScrollZone)
            m_iDragScrollSpeed = (rows.y2 - drag.y) - kDragScrollMaxSpeed;
    }
    setDropMarker(m_iPendingDropRow);
    return true;
}

void ListControl::setDropMarker(int row)
{
    if (row != m_iDropMarkerRow) {
        m_iDropMarkerRow = row;
        invalidate(0);
    }
}

} // namespace QZ::XGL
