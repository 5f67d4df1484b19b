/*
 * Sets up the looks of a menu level and draws the marks of its rows over what the base class has
 * drawn. onInit loads the pictures, measureRows then scans the entries for separator heights and
 * for the two mark flags, and the flags decide which text borders are widened. drawListCell later
 * picks the mark by entry type; marks drawn without a picture take their size from those same
 * borders.
 */
#include "xgl/src/Detail/StandardMenuControl_XGL.h"

#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Detail/CheckboxMenuEntry_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Resources/PictureManager_XGL.h"

#include <algorithm>

namespace QZ::XGL::DETAIL {

StandardMenuControl::StandardMenuControl(PopupMenuControlBase& owner, const tMenuIndexPath& path,
                                         int firstEntryOffset)
    : MenuControl(owner, path, firstEntryOffset)
{
    m_separator.setDrawMode(eDrawColor);
    m_separator.setColor(kSeparatorColor);
    setPaneBordersAll(1);
    setColumnSpacing(0);
    setLineSpacing(0);
    setBackgroundDrawMode(eDrawColor);
    setBackgroundColor(0xFFFFFFFF);
    setListHorzAlignment(eAlignNear);
    setListVertAlignment(eAlignCenter);
    setHeaderHorzAlignment(eAlignNear);
    setHeaderVertAlignment(eAlignCenter);
    setListColor(0);
    setListDisabledColor(0);
    setListSelectionColor(kSelectionColor);
}

StandardMenuControl::~StandardMenuControl() = default;

// --- Life cycle -------------------------------------------------------------------------

void StandardMenuControl::onInit(Form* form)
{
    MenuControl::onInit(form);
    if (PictureManager* pictures = getPictureManager()) {
        m_checkBoxPicture.load(*pictures, false);
        m_subMenuPicture.load(*pictures, false);
    }
    // The order matters: measureRows asks the separator for its picture's height, and the flags
    // tested below are set by measureRows.
    initPanelItem(m_separator);
    measureRows();
    if (m_bHasCheckBoxes) {
        const UIA::Picture* box = m_checkBoxPicture.get();
        // Added to the current border, so running this twice would indent twice. Without a picture
        // a border of 2 becomes 2 + 20 = 22.
        setListTextBorderLeft(getListTextBorderLeft() + (box ? box->getAnimationWidth() : kMarkSpace));
    }
    if (m_bHasSubmenus) {
        const UIA::Picture* arrow = m_subMenuPicture.get();
        setListTextBorderRight(getListTextBorderRight() + (arrow ? arrow->getAnimationWidth() : kMarkSpace));
    }
    setMinColumnWidth(0, kMinColumnWidth);
}

void StandardMenuControl::measureRows()
{
    const UIA::Picture* line = m_separator.getPicture();
    // A separator picture counts in picture mode alone; in any other mode, or without a picture,
    // the row is 1 pixel high.
    const int separatorHeight = m_separator.getDrawMode() == eDrawPicture && line ? line->getAnimationHeight() : 1;
    for (int row = 0, rows = getNumRows(); row < rows; ++row) {
        switch (getMenuEntryType(row)) {
        case MenuEntry::eMenuEntrySeparator:
            setRowHeight(row, separatorHeight);
            break;
        case MenuEntry::eMenuEntryCheckbox:
            m_bHasCheckBoxes = true;
            break;
        case MenuEntry::eMenuEntrySubMenu:
            m_bHasSubmenus = true;
            break;
        default:
            break;
        }
    }
}

void StandardMenuControl::onDestroy()
{
    PictureManager* pictures = getPictureManager();
    deInitPanelItem(m_separator);
    m_checkBoxPicture.release(pictures);
    m_subMenuPicture.release(pictures);
    MenuControl::onDestroy();
}

bool StandardMenuControl::onDraw(UIA::Picture& picture, const GP::Region& region)
{
    return MenuControl::onDraw(picture, region);
}

// --- Pictures and separator ---------------------------------------------------------------

bool StandardMenuControl::setPictureRefID(tPictureRef& ref, uint32_t id, PictureManager* manager)
{
    // An unchanged ID keeps its loaded picture. For a new one the old picture is released before
    // its ID is overwritten.
    if (id != ref.getID()) {
        ref.release(manager);
        ref.setID(id);
    }
    // True is for a picture loaded by this very call. An already loaded picture, ID 0 or no
    // manager gives false, though the ID is stored.
    if (!manager || ref.isLoaded() || id == 0)
        return false;
    return ref.load(*manager, false) && ref.isLoaded();
}

bool StandardMenuControl::setCheckBoxPictureID(uint32_t id, PictureManager* manager)
{
    return setPictureRefID(m_checkBoxPicture, id, manager);
}

bool StandardMenuControl::setSubMenuPictureID(uint32_t id, PictureManager* manager)
{
    return setPictureRefID(m_subMenuPicture, id, manager);
}

void StandardMenuControl::setSeparatorDrawMode(eDrawMode mode)
{
    if (m_separator.setDrawMode(mode))
        invalidate(0);
}

void StandardMenuControl::setSeparatorColor(uint32_t colour)
{
    if (m_separator.setColor(colour))
        invalidate(0);
}

void StandardMenuControl::setSeparatorPictureID(uint32_t id)
{
    if (setPanelItemPictureID(m_separator, id))
        invalidate(0);
}

void StandardMenuControl::setSeparatorPanelPropertiesFrom(const PanelItem& item)
{
    if (m_separator.setPanelPropertiesFrom(item))
        invalidate(0);
}

void StandardMenuControl::setSeparatorExternalPicture(UIA::Picture* picture, PictureManager*)
{
    // No result is tested here, so a redraw is requested even for the same picture.
    m_separator.setExternalPicture(picture);
    invalidate(0);
}

// --- Drawing -----------------------------------------------------------------------------

void StandardMenuControl::drawListCell(UIA::Picture& picture, int row, int col, const GP::Rect& rect)
{
    // Comes first because the marks lie over the row, and inverted marks depend on the pixels
    // already there.
    MenuControl::drawListCell(picture, row, col, rect);
    const MenuEntry* entry = getMenuEntry(row);
    switch (entry ? entry->getMenuEntryType() : 0) {
    case MenuEntry::eMenuEntrySeparator:
        // The panel is laid out over the control's whole position; the cell is just the clip.
        m_separator.draw(picture, getPosition(), 0, rect);
        break;
    case MenuEntry::eMenuEntryCheckbox: {
        // The cast relies on the entry type: a class answering eMenuEntryCheckbox must be a
        // CheckboxMenuEntry.
        const bool checked = static_cast<const CheckboxMenuEntry*>(entry)->isChecked();
        if (const UIA::Picture* box = m_checkBoxPicture.get())
            picture.putPicture(rect.x1, rect.y1, *box, checked ? 1 : 0, nullptr);
        else
            drawCheckBox(picture, rect, checked);
        break;
    }
    case MenuEntry::eMenuEntrySubMenu:
        if (const UIA::Picture* arrow = m_subMenuPicture.get())
            picture.putPicture(rect.x2 - arrow->getAnimationWidth(), rect.y1, *arrow, 0, nullptr);
        else
            drawSubMenuArrow(picture, rect);
        break;
    default:
        break;
    }
}

// An outline square centred in the left text border; its corners are
// inverted twice and keep their colour. A checked box has its inside
// (2 pixels in from the outline's outer edge) inverted too.
void StandardMenuControl::drawCheckBox(UIA::Picture& picture, const GP::Rect& cell, bool checked) const
{
    const int L = cell.x1, T = cell.y1, B = cell.y2;
    const int b = getListTextBorderLeft();
    // Leaves at least 2 pixels free on each side. For a border of 20 and a cell at 0,0 that is 20
    // high, s is 16 and x0 and y0 are 10 - 8 = 2: the outline spans 2 to 17 and the checked inside
    // 4 to 15.
    const int s = std::min(b - 4, B - T - 4);
    if (s <= 0)
        return;
    const int x0 = (2 * L + b) / 2 - ((2 * (L + 2) + s) / 2 - (L + 2));
    const int y0 = (T + B) / 2 - ((2 * (T + 2) + s) / 2 - (T + 2));
    picture.invertArea(x0, y0, s, 1);
    picture.invertArea(x0, y0 + s - 1, s, 1);
    picture.invertArea(x0 + s - 1, y0, 1, s);
    picture.invertArea(x0, y0, 1, s);
    if (checked && s > 4)
        picture.invertArea(x0 + 2, y0 + 2, s - 4, s - 4);
}

// A right-pointing triangle n pixels tall (n odd) centred in the right text
// border, inverted pixel by pixel inside the clip.
void StandardMenuControl::drawSubMenuArrow(UIA::Picture& picture, const GP::Rect& cell) const
{
    const int R = cell.x2, T = cell.y1, B = cell.y2;
    const int e = getListTextBorderRight();
    const int a = R - e + 2;
    const int s = std::min(B - T - 4, e - 4);
    // An odd height lets the columns shrink by two down to a one-pixel tip. With a border of 20, R
    // = 100 and a cell from 0 to 20, s is 16, n is 15, x0 is 90 - 7 = 83 and y0 is 10 - 7 = 3.
    const int n = s % 2 != 0 ? s : s - 1;
    if (n <= 0)
        return;
    const int x0 = (2 * R - e) / 2 - ((2 * a + n) / 2 - a);
    const int y0 = (T + B) / 2 - ((2 * (T + 2) + n) / 2 - (T + 2));
    const GP::Point origin = picture.getOrigin();
    // Without clipping the limit is the picture itself, in coordinates relative to its origin: an
    // origin x of 5 and a width of 100 give -5 to 95.
    const GP::Rect clip = picture.isClipping()
                              ? picture.getClipRect()
                              : GP::Rect(-origin.x, -origin.y, picture.getWidth() - origin.x,
                                         picture.getHeight() - origin.y);
    // Column k starts k pixels lower and is 2k shorter, so n = 15 gives 8 columns of 15, 13 and so
    // on down to 1.
    for (int k = 0; n - 2 * k > 0; ++k)
        for (int y = y0 + k; y < y0 + k + n - 2 * k; ++y)
            if (clip.contains(x0 + k, y))
                picture.invertPixelUC(x0 + k, y);
}

} // namespace QZ::XGL::DETAIL
