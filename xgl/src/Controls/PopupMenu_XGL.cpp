/*
 * Implements a popup menu whose entries can own further PopupMenu objects, all drawn and
 * hit-tested in the coordinates of the root's form. The static m_pMasterPopup marks the menu that
 * opened the current cascade, and sub-menus reach form and font through m_pRootMenu. popup()
 * measures the rows and fixes the rectangles that drawing and hit testing use. Mouse events search
 * the cascade from the master for the menu under the pointer, and selectEntry() closes the cascade
 * before it tells the listeners.
 */
#include "xgl/src/Controls/PopupMenu_XGL.h"

#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/FontImplFreeType_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Detail/MenuEventGuard_XGL.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"
#include "xgl/src/Fonts/FontManager_XGL.h"
#include "xgl/src/Fonts/Font_XGL.h"
#include "xgl/src/Forms/FormManager_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace QZ::XGL {

// These are defaults that the constructor copies through reloadDefaults(). Changing them with
// init() leaves existing menus as they are until they call reloadDefaults() themselves.
uint32_t PopupMenu::s_uIDFont = 1;
uint32_t PopupMenu::s_colorBackground = 0xFFB0B0B0;
uint32_t PopupMenu::s_colorSelection = 0xFFFFFFFF;
uint32_t PopupMenu::s_colorShadow = 0xFF0F0F0F;
uint32_t PopupMenu::s_colorContent = 0xFFF0F0F0;
bool PopupMenu::s_bUseSelectionFont = false;
// Shared by all menus: while it is set, a click does not open another cascade and popup() leaves
// the mouse capture alone.
PopupMenu* PopupMenu::m_pMasterPopup = nullptr;
PopupMenu* PopupMenu::m_pLastHighLightedPopup = nullptr;

namespace {
constexpr uint32_t kPopupPress = 1;
constexpr uint32_t kPopupRelease = 2;
constexpr uint32_t kPopupLeftButton = 1;
constexpr uint32_t kPopupRightButton = 2;
constexpr uint32_t kPopupTimer = 0;
// Character height when the menu has no font.
constexpr int32_t kPopupFallbackCharHeight = 10;
// Ink of entry texts drawn in the standard face (no font loaded).
constexpr uint32_t kPopupTextColor = 0x000000;
// Record entry kinds.
constexpr uint8_t kPopupEntryKind = 0;
constexpr uint8_t kPopupSeparatorKind = 1;

// The smallest rectangle holding both; an empty rectangle counts as none.
GP::Rect unitePopupRects(const GP::Rect& a, const GP::Rect& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

bool popupRectContains(const GP::Rect& r, const GP::Point& p) { return !r.isEmpty() && r.contains(p.x, p.y); }
} // namespace

PopupMenu::PopupMenu()
{
    setFormLayer(7);
    reloadDefaults();
}

PopupMenu::~PopupMenu()
{
    clear();
    // A menu that goes away never stays reachable through the cascade.
    if (m_pMasterPopup == this)
        m_pMasterPopup = nullptr;
    if (m_pLastHighLightedPopup == this)
        m_pLastHighLightedPopup = nullptr;
}

// --- Entries -------------------------------------------------------------------------------

int32_t PopupMenu::addEntry()
{
    m_collEntries.push_back(new Entry);
    // Entries are added at the end, so the indices handed out earlier keep their meaning.
    return getEntryCount() - 1;
}

int32_t PopupMenu::addEntry(const char* text, const char* caption, int32_t userData)
{
    const int32_t index = addEntry();
    setString(index, text, caption);
    setUserData(index, userData);
    return index;
}

int32_t PopupMenu::addSeparator()
{
    const int32_t index = addEntry();
    setSeparator(index);
    return index;
}

bool PopupMenu::setString(int32_t index, const char* text, const char* caption)
{
    if (!isValidIndex(index))
        return false;
    Entry& entry = *m_collEntries[size_t(index)];
    entry.text = text ? text : "";
    // A null caption takes over the text, while an empty string stays an empty caption.
    entry.caption = caption ? caption : entry.text;
    return true;
}

bool PopupMenu::setSeparator(int32_t index)
{
    if (!isValidIndex(index))
        return false;
    m_collEntries[size_t(index)]->text.clear();
    // The disabled mark is what makes selectEntry() refuse a separator.
    m_collEntries[size_t(index)]->disabled = 1;
    return true;
}

bool PopupMenu::disableEntry(int32_t index, bool disable)
{
    if (!isValidIndex(index))
        return false;
    m_collEntries[size_t(index)]->disabled = disable ? 1 : 0;
    return true;
}

bool PopupMenu::setUserData(int32_t index, int32_t userData)
{
    if (!isValidIndex(index))
        return false;
    m_collEntries[size_t(index)]->userData = userData;
    return true;
}

bool PopupMenu::setState(int32_t index, int32_t state)
{
    if (!isValidIndex(index))
        return false;
    m_collEntries[size_t(index)]->state = state;
    return true;
}

int32_t PopupMenu::getState(int32_t index) const
{
    return isValidIndex(index) ? m_collEntries[size_t(index)]->state : 0;
}

const PopupMenu::Entry* PopupMenu::getEntry(int32_t index) const
{
    return isValidIndex(index) ? m_collEntries[size_t(index)] : nullptr;
}

bool PopupMenu::setSubMenu(int32_t index, PopupMenu* subMenu)
{
    if (!isValidIndex(index))
        return false;
    Entry& entry = *m_collEntries[size_t(index)];
    // The entry owns its sub-menu and a replaced one is deleted. Setting the same pointer again
    // must not delete it, or the entry would keep a dangling pointer; null removes the sub-menu.
    if (entry.subMenu != subMenu)
        delete entry.subMenu;
    entry.subMenu = subMenu;
    if (subMenu)
        subMenu->setRoot(getRootMenu());
    return true;
}

// A sub-menu and every menu below it point at the root of their cascade.
void PopupMenu::setRoot(PopupMenu* root)
{
    // Passing the root down the whole branch lets a sub-menu be filled with its own sub-menus
    // before it is attached.
    m_pRootMenu = root;
    for (Entry* entry : m_collEntries)
        if (entry->subMenu)
            entry->subMenu->setRoot(root);
}

void PopupMenu::clear()
{
    // Both indices refer to rows that are about to go, so they are reset together with the list.
    // Sub-menus are deleted with their entries, which empties the branch through their
    // destructors.
    m_iSelected = -1;
    m_iHighlighted = -1;
    for (Entry* entry : m_collEntries) {
        delete entry->subMenu;
        delete entry;
    }
    m_collEntries.clear();
}

void PopupMenu::deleteSubMenus(bool self)
{
    // The menus below are emptied but remain attached as objects; self decides whether this menu
    // loses its entries as well, and then the sub-menus go too.
    for (Entry* entry : m_collEntries)
        if (entry->subMenu)
            entry->subMenu->deleteSubMenus(true);
    if (self)
        clear();
}

bool PopupMenu::containsStateItems() const
{
    return std::any_of(m_collEntries.begin(), m_collEntries.end(), [](const Entry* e) { return e->state != 0; });
}

int32_t PopupMenu::findIdxFromUserData(int32_t userData) const
{
    for (int32_t i = 0; i < getEntryCount(); ++i)
        if (m_collEntries[size_t(i)]->userData == userData)
            return i;
    return -1;
}

bool PopupMenu::selectCascadeEntryFromUserData(int32_t userData)
{
    // Clearing the whole branch first leaves at most one menu with a selection, which
    // getSelectedMenu() needs to find the right one.
    resetSelectionCascade();
    return selectFromUserData(userData);
}

bool PopupMenu::selectFromUserData(int32_t userData)
{
    // The search goes depth first in row order, so a match in the sub-menu of row 1 is found
    // before one in row 2 of this menu.
    for (int32_t i = 0; i < getEntryCount(); ++i) {
        const Entry& entry = *m_collEntries[size_t(i)];
        if (entry.userData == userData) {
            m_iSelected = i;
            return true;
        }
        if (entry.subMenu && entry.subMenu->selectFromUserData(userData))
            return true;
    }
    return false;
}

PopupMenu* PopupMenu::getSelectedMenu()
{
    if (m_iSelected >= 0)
        return this;
    for (Entry* entry : m_collEntries)
        if (entry->subMenu)
            if (PopupMenu* found = entry->subMenu->getSelectedMenu())
                return found;
    return nullptr;
}

bool PopupMenu::getSelectedMenuAsPath(std::string& path) const
{
    path.clear();
    return pathStep(path);
}

bool PopupMenu::pathStep(std::string& path) const
{
    // Choosing "Saw" in the sub-menu of "Wave" gives ":Wave:Saw". With no selection anywhere the
    // path ends as ":" and the result is false.
    path += ':';
    if (isValidIndex(m_iSelected)) {
        path += m_collEntries[size_t(m_iSelected)]->text;
        return true;
    }
    const size_t mine = path.size();
    for (const Entry* entry : m_collEntries) {
        if (!entry->subMenu)
            continue;
        path += entry->text;
        if (entry->subMenu->pathStep(path))
            return true;
        // Cuts off the entry's text and whatever the fruitless branch appended, so the next entry
        // starts from the same prefix.
        path.resize(mine);
    }
    return false;
}

bool PopupMenu::AnySubMenusInvalidInt() const
{
    if (getInvalidAspects() != 0)
        return true;
    return std::any_of(m_collEntries.begin(), m_collEntries.end(),
                       [](const Entry* e) { return e->subMenu && e->subMenu->AnySubMenusInvalidInt(); });
}

void PopupMenu::resetSelectionCascade()
{
    m_iSelected = -1;
    for (Entry* entry : m_collEntries)
        if (entry->subMenu)
            entry->subMenu->resetSelectionCascade();
}

// --- Look and fonts -----------------------------------------------------------------------------

void PopupMenu::init(unsigned int fontID, unsigned int background, unsigned int selection, unsigned int shadow,
                     unsigned int content, bool useSelectionFont)
{
    s_uIDFont = fontID;
    s_colorBackground = background;
    s_colorSelection = selection;
    s_colorShadow = shadow;
    s_colorContent = content;
    s_bUseSelectionFont = useSelectionFont;
}

void PopupMenu::reloadDefaults()
{
    m_colorBackground = s_colorBackground;
    m_colorSelection = s_colorSelection;
    m_colorShadow = s_colorShadow;
    m_colorContent = s_colorContent;
    m_bUseSelectionFont = s_bUseSelectionFont;
    takeFont(s_uIDFont);
}

void PopupMenu::setFontID(int fontID) { takeFont(uint32_t(fontID)); }

void PopupMenu::takeFont(uint32_t id)
{
    if (id != m_font.getID()) {
        releaseFont();
        m_font.setID(id);
    }
    // Runs for an unchanged ID too, since an earlier attempt may have found no font manager.
    loadFont();
}

FontManager* PopupMenu::getRootFontManager() const
{
    const Form* form = getRootForm();
    return form ? form->getFontManager() : nullptr;
}

void PopupMenu::loadFont()
{
    if (FontManager* manager = getRootFontManager())
        m_font.load(*manager, false);
}

void PopupMenu::releaseFont() { m_font.release(getRootFontManager()); }

Font* PopupMenu::getRootFont() const
{
    // A sub-menu uses the root's font in place of its own, so measuring, hit testing and drawing
    // agree on one character height throughout the cascade.
    return m_pRootMenu ? m_pRootMenu->m_font.get() : m_font.get();
}

Form* PopupMenu::getRootForm() const { return m_pRootMenu ? m_pRootMenu->getForm() : getForm(); }

int32_t PopupMenu::charHeight() const
{
    const Font* font = getRootFont();
    return font ? font->getCharHeight() : kPopupFallbackCharHeight;
}

int32_t PopupMenu::getLineHeight() const { return charHeight() + m_iLineSpacing; }

// Without a font the text is measured in the window layer's standard face,
// in which it is drawn then.
int32_t PopupMenu::textWidth(const std::string& text) const
{
    if (const Font* font = getRootFont())
        return font->getStringWidth(text.c_str(), -1);
    // Counts one advance per byte of the text: 5 bytes at an advance of 7 measure 35.
    return UIA::DETAIL::FontImplFreeType::getStandard().getMetrics().advance * int32_t(text.size());
}

void PopupMenu::getContentSize(int& width, int& height) const
{
    width = 0;
    for (const Entry* entry : m_collEntries)
        width = std::max(width, textWidth(entry->text) + (entry->subMenu ? 4 + 2 * m_iMarkSize : 0));
    // The same sum is the text indent in drawRows(). Both must change together, or the texts would
    // no longer fit beside the state marks.
    if (containsStateItems())
        width += m_iMarkSize + 5;
    width = std::max(width, 0);
    height = getEntryCount() * getLineHeight();
}

int32_t PopupMenu::contentHeight() const
{
    int width = 0;
    int height = 0;
    getContentSize(width, height);
    return height;
}

void PopupMenu::getPercentVisible(float& x, float& y) const
{
    int width = 0;
    int height = 0;
    getContentSize(width, height);
    // The fraction of the content that shows, or 1 when it fits: 400 pixels of rows in a height of
    // 100 give 0.25 for y.
    x = width > m_contentRect.getWidth() ? float(m_contentRect.getWidth()) / float(width) : 1.0f;
    y = height > visibleHeight() ? float(visibleHeight()) / float(height) : 1.0f;
}

void PopupMenu::setScrollOffset(GP::Point offset)
{
    int width = 0;
    int height = 0;
    getContentSize(width, height);
    // The bound 0 wins when the rows fit.
    m_iScrollX = std::min(std::max(offset.x, m_contentRect.getWidth() - width), 0);
    // Offsets are zero or negative and are added to the row positions. With 300 pixels of rows and
    // 100 visible, -250 becomes -200 and 20 becomes 0; with 80 pixels of rows the inner bound is
    // 20, and the outer one brings it to 0.
    m_iScrollY = std::min(std::max(offset.y, visibleHeight() - height), 0);
}

// --- Opening and closing --------------------------------------------------------------------------

FormManager* PopupMenu::getFormManager(const Form* form)
{
    const FormContainer* container = form ? form->getFormContainer() : nullptr;
    const ManagerContainer* managerContainer = container ? container->getManagerContainer() : nullptr;
    return managerContainer ? managerContainer->getFormManager() : nullptr;
}

void PopupMenu::popup(GP::Point point, Form* form, bool overlay, bool capture)
{
    // While this runs down on timer ticks, onMouseButton() swallows releases; a new press ends it
    // early.
    m_iReleaseCountdown = kReleaseTicks;
    m_bOverlay = overlay;
    // A null form stands for the root's form and cancels a request for the overlay.
    if (!form) {
        form = getRootForm();
        m_bOverlay = false;
    }
    FormManager* manager = m_bOverlay ? getFormManager(form) : nullptr;
    // Without a form manager the menu opens on its own form.
    m_bOverlay = manager != nullptr;
    if (manager) {
        manager->showOverlayControl(*this);
        // The caller's point is relative to its form, while an overlay menu is placed in window
        // coordinates.
        form->translatePointToWindow(point);
    }
    int width = 0;
    int height = 0;
    getContentSize(width, height);
    // The frame around the rows: a margin of 3 on both sides and a shadow of 4 add 10 pixels to
    // width and height.
    const int32_t extra = m_iShadowWidth + 2 * m_iMargin;
    const GP::Point size(width + extra, height + extra);
    // A sub-menu is bounded by the root's form. A root menu uses the form it sits on and falls
    // back to the caller's form when it has none.
    const Form* home = m_pRootMenu ? getRootForm() : (getForm() ? getForm() : form);
    // A menu on no form has unbounded space: it is placed where asked.
    GP::Point space = home ? home->getVisibleSize() : GP::Point(INT_MAX / 4, INT_MAX / 4);
    if (manager)
        manager->calcPopupSpace(space, point, size);
    const GP::Rect rect = calcPopupPos(point, size, space);
    // The root's onDraw() draws the sub-menus and its events reach them, so its rectangle has to
    // grow to cover them.
    if (m_pRootMenu)
        extendRootMenuPos(rect);
    else
        setPosition(rect);
    m_bOpen = true;
    m_iHighlighted = m_iSelected;
    // Only the first menu of a cascade becomes master and may take the capture. Sub-menus opened
    // later find the pointer set and leave it.
    if (!m_pMasterPopup) {
        m_pMasterPopup = this;
        if (capture)
            setMouseCapture();
        redrawCascade();
    }
}

GP::Rect PopupMenu::calcPopupPos(GP::Point& topLeft, const GP::Point& size, const GP::Point& space)
{
    GP::Rect rect(topLeft.x, topLeft.y, topLeft.x + size.x, topLeft.y + size.y);
    m_bScrolling = false;
    // Rows higher than the space make the menu take the full height and grow wider for the scroll
    // bar. In a space of 400 by 300, a 120 by 500 menu asked for at (350, 50), with a bar of 10
    // and a margin of 2, is 132 wide and ends up at x 268 to 400, y 0 to 300.
    if (space.y < size.y) {
        m_bScrolling = true;
        rect.y2 = rect.y1 + space.y;
        rect.x2 += m_iScrollBarWidth + m_iMargin;
    }
    // The width is capped before the menu is moved; otherwise pushing the right edge back could
    // drive the left edge out of the space.
    rect.x2 = rect.x1 + std::min(rect.getWidth(), space.x);
    // Pushed back inside the space, never flipped to the other side.
    if (rect.x2 > space.x)
        rect.moveBy(space.x - rect.x2, 0);
    if (rect.x1 < 0)
        rect.moveBy(-rect.x1, 0);
    if (rect.y2 > space.y)
        rect.moveBy(0, space.y - rect.y2);
    if (rect.y1 < 0)
        rect.moveBy(0, -rect.y1);
    m_menuRect = rect;
    m_contentRect = GP::Rect(rect.x1 + m_iMargin, rect.y1 + m_iMargin, rect.x2 - m_iMargin,
                             rect.y2 - m_iMargin - m_iShadowWidth);
    // Takes back the width added above for the bar, so the rows do not run under it.
    if (m_bScrolling)
        m_contentRect.x2 -= m_iScrollBarWidth + m_iMargin;
    // Every opening starts at the top row. The call follows m_contentRect because the clamping
    // reads that rectangle.
    setScrollOffset(GP::Point());
    return rect;
}

void PopupMenu::extendRootMenuPos(GP::Rect rect)
{
    // Every menu above a sub-menu shares its root, whose control rectangle
    // is the one that covers the cascade.
    if (m_pRootMenu)
        m_pRootMenu->setPosition(unitePopupRects(m_pRootMenu->getPosition(), rect));
}

void PopupMenu::close(bool forgetCascade)
{
    m_bOpen = false;
    if (hasMouseCapture())
        releaseMouseCapture();
    // Has to run while m_pMasterPopup is set and the menu is still on its form, since
    // redrawCascade() takes the area and the form from the master.
    redrawCascade();
    if (m_bOverlay) {
        m_bOverlay = false;
        if (FormManager* manager = getFormManager(getRootForm()))
            manager->hideOverlayControl();
    }
    // Sub-menus close with false here, so the rest of the cascade stays open under its master.
    if (forgetCascade)
        m_pMasterPopup = nullptr;
    m_pLastHighLightedPopup = nullptr;
}

void PopupMenu::closeSubMenus()
{
    for (Entry* entry : m_collEntries) {
        if (entry->subMenu) {
            entry->subMenu->close(false);
            entry->subMenu->closeSubMenus();
        }
    }
}

void PopupMenu::closeCascade()
{
    // A local copy is needed because close(true) clears the static pointer.
    PopupMenu* master = m_pMasterPopup;
    if (!master)
        return;
    if (master->hasMouseCapture())
        master->releaseMouseCapture();
    master->closeSubMenus();
    master->close(true);
    m_pMasterPopup = nullptr;
    m_pLastHighLightedPopup = nullptr;
}

void PopupMenu::notifyClosed(uint32_t uiaEvent, UIA::EventData* data)
{
    // Closing is reported as a class event, apart from the eCtlValueChanged that reports a choice.
    // An event number of 0 comes from closeMenu(), where no input event is passed on.
    ControlEventData closed{uiaEvent, data};
    notifyListeners(eCtlClassEvents, &closed, false);
}

void PopupMenu::closeMenu(bool chooseHighlighted)
{
    // A successful selectEntry() has already closed the cascade and told the listeners. When it
    // refuses, as for a disabled row, a row with a sub-menu or index -1, the menu closes without a
    // choice.
    if (chooseHighlighted && m_pLastHighLightedPopup
        && selectEntry(m_pLastHighLightedPopup, m_pLastHighLightedPopup->m_iHighlighted, 0, nullptr))
        return;
    closeCascade();
    notifyClosed(0, nullptr);
}

void PopupMenu::redrawCascade()
{
    PopupMenu* master = m_pMasterPopup;
    Form* form = master ? master->getRootForm() : nullptr;
    if (!form)
        return;
    GP::Rect area;
    master->calculateCascadeArea(area);
    // The rectangle stored by onInit() is included, so the place the control had before it popped
    // up is redrawn too.
    form->invalidateRect(unitePopupRects(area, master->m_originalPos));
}

void PopupMenu::calculateCascadeArea(GP::Rect& area) const
{
    area = unitePopupRects(area, m_menuRect);
    // Closed sub-menus count with the rectangle they had last, so one that has just closed is
    // erased from the screen.
    for (const Entry* entry : m_collEntries)
        if (entry->subMenu)
            entry->subMenu->calculateCascadeArea(area);
}

// --- Hit testing --------------------------------------------------------------------------------

int32_t PopupMenu::findMenuEntry(GP::Point point) const
{
    if (!popupRectContains(m_contentRect, point))
        return -1;
    // With the content's top at 20, a scroll offset of -30 and rows 15 high, a point at y 40 gives
    // (40 - 20 + 30) / 15 = row 3. The row is not compared with the entry count; selectEntry() and
    // onMouseMove() check that.
    return (point.y - m_contentRect.y1 - m_iScrollY) / getLineHeight();
}

PopupMenu* PopupMenu::walkCascade(GP::Point& point)
{
    PopupMenu* master = m_pMasterPopup;
    if (!master)
        return nullptr;
    if (master->m_bOpen && popupRectContains(master->m_menuRect, point))
        return master;
    return master->findSubMenu(point);
}

PopupMenu* PopupMenu::findSubMenu(GP::Point& point)
{
    for (Entry* entry : m_collEntries) {
        PopupMenu* sub = entry->subMenu;
        // A closed sub-menu is skipped along with everything below it.
        if (!sub || !sub->m_bOpen)
            continue;
        if (popupRectContains(sub->m_menuRect, point))
            return sub;
        if (PopupMenu* deeper = sub->findSubMenu(point))
            return deeper;
    }
    return nullptr;
}

GP::Rect PopupMenu::handleHitRect() const
{
    GP::Rect hit = m_scrollHandle;
    // A short handle gets a taller grab area around the same centre: for a handle from 100 to 104
    // and a minimum of 10, the area runs from 97 to 107.
    if (hit.getHeight() < kMinHandleHit) {
        hit.y2 = (hit.y1 + hit.y2 + kMinHandleHit) / 2;
        hit.y1 = hit.y2 - kMinHandleHit;
    }
    return hit;
}

// --- Choosing -----------------------------------------------------------------------------------

bool PopupMenu::selectEntry(PopupMenu* menu, int32_t index, unsigned int uiaEvent, UIA::EventData* data)
{
    // Callers pass the result of walkCascade() straight in, so a null menu and a row of -1 are
    // normal input.
    if (!menu || !menu->isValidIndex(index))
        return false;
    Entry& entry = *menu->m_collEntries[size_t(index)];
    // Such a row leaves the cascade open: disabled entries cannot be chosen, and a row with a
    // sub-menu serves to open it.
    if (entry.disabled || entry.subMenu)
        return false;
    (m_pMasterPopup ? m_pMasterPopup : this)->resetSelectionCascade();
    // Set after the reset, which clears the selections of the whole cascade, this menu's included.
    menu->m_iSelected = index;
    // States 1 and 2 swap on a choice and other values stay. Only state 1 gets a mark in
    // drawRow().
    if (entry.state == 1)
        entry.state = 2;
    else if (entry.state == 2)
        entry.state = 1;
    redrawCascade();
    closeCascade();
    // By now m_pMasterPopup is null, so a listener can open another menu as a new master. The
    // record is valid only during the call.
    PopupMenuEventData chosen;
    chosen.uiaEvent = uiaEvent;
    chosen.eventData = data;
    chosen.index = index;
    chosen.menu = menu;
    notifyListeners(eCtlValueChanged, &chosen, false);
    notifyClosed(uiaEvent, data);
    return true;
}

bool PopupMenu::onSelectEntry(GP::Point point, unsigned int uiaEvent, UIA::EventData* data)
{
    PopupMenu* menu = walkCascade(point);
    return selectEntry(menu, menu ? menu->findMenuEntry(point) : -1, uiaEvent, data);
}

// --- Mouse --------------------------------------------------------------------------------------

bool PopupMenu::onEvent(uint32_t event, UIA::EventData* data)
{
    return DETAIL::guardMenuEvent("PopupMenu", event, [&] { return handleEvent(event, data); });
}

bool PopupMenu::handleEvent(uint32_t event, UIA::EventData* data)
{
    switch (event) {
    case UIA::eEvtTimer:
        // Ticks count down the wait set by popup(); returning false leaves the timer event
        // unhandled.
        if (m_iReleaseCountdown > 0)
            --m_iReleaseCountdown;
        return false;
    case UIA::eEvtMouseMove: {
        const auto* mouse = static_cast<UIA::MouseEventData*>(data);
        return onMouseMove(GP::Point(mouse->x, mouse->y), mouse->modifiers & UIA::eModShift,
                           mouse->modifiers & UIA::eModCommand, data);
    }
    case UIA::eEvtMouseButton:
        return onMouseButton(data);
    case UIA::eEvtMouseWheel: {
        const auto* wheel = static_cast<UIA::MouseWheelEventData*>(data);
        return onMouseWheel(int16_t(wheel->delta), wheel->modifiers & UIA::eModShift,
                            wheel->modifiers & UIA::eModCommand, data);
    }
    case eTkCaptureLost:
        // A loss that arrives after the menu has closed is taken without a second closing notice.
        if (m_bOpen) {
            redrawCascade();
            closeCascade();
            notifyClosed(eTkCaptureLost, data);
        }
        return true;
    default:
        return false;
    }
}

bool PopupMenu::onMouseButton(UIA::EventData* data)
{
    const auto* mouse = static_cast<UIA::MouseButtonEventData*>(data);
    const GP::Point point(mouse->x, mouse->y);
    const bool shift = mouse->modifiers & UIA::eModShift;
    const bool command = mouse->modifiers & UIA::eModCommand;
    if (mouse->action == kPopupPress) {
        // Ends the wait at once, so the release belonging to this press is not swallowed.
        m_iReleaseCountdown = 0;
        if (mouse->button == kPopupLeftButton)
            return onLButtonDown(point, shift, command, data);
        if (mouse->button == kPopupRightButton)
            return onRButtonDown(point, shift, command, data);
        return false;
    }
    if (mouse->action == kPopupRelease) {
        // The release of the press that opened the menu chooses nothing.
        if (m_iReleaseCountdown > 0)
            return true;
        return onLButtonUp(point, shift, command, data);
    }
    return false;
}

bool PopupMenu::onLButtonDown(GP::Point point, bool, bool, UIA::EventData* data)
{
    // With no cascade open the press opens the menu at the pointer, provided its mode allows the
    // left button; otherwise it is left to others.
    if (!m_pMasterPopup) {
        if (m_ePopupMode != eOpenLeft && m_ePopupMode != eOpenEither)
            return false;
        popup(point, nullptr, false, true);
        redrawCascade();
        return true;
    }
    PopupMenu* under = walkCascade(point);
    PopupMenu* menu = under ? under : this;
    // The handle is tested before the rows, because its enlarged grab area could otherwise be
    // taken for a choice.
    if (menu->m_bScrolling && popupRectContains(menu->handleHitRect(), point)) {
        menu->m_bDragging = true;
        menu->m_iDragStartY = point.y;
        menu->m_dragStartScroll = GP::Point(menu->m_iScrollX, menu->m_iScrollY);
        return true;
    }
    // The press counts as handled even when selectEntry() refuses the row, so clicking a separator
    // or the frame keeps the menu open.
    if (under) {
        selectEntry(under, under->findMenuEntry(point), UIA::eEvtMouseButton, data);
        return true;
    }
    // A press outside the cascade dismisses it and is consumed, so it does nothing else.
    redrawCascade();
    closeCascade();
    notifyClosed(UIA::eEvtMouseButton, data);
    return true;
}

bool PopupMenu::onLButtonUp(GP::Point point, bool, bool, UIA::EventData* data)
{
    PopupMenu* under = walkCascade(point);
    PopupMenu* menu = under ? under : this;
    // The release that ends a drag of the scroll handle must not choose the row it happens over.
    if (menu->m_bDragging) {
        menu->m_bDragging = false;
        return true;
    }
    if (!popupRectContains(getPosition(), point))
        return true;
    // A release chooses as well as a press, so once the wait is over the opening button can be
    // held, dragged to a row and let go there.
    selectEntry(under, under ? under->findMenuEntry(point) : -1, UIA::eEvtMouseButton, data);
    return true;
}

bool PopupMenu::onRButtonDown(GP::Point point, bool, bool, UIA::EventData*)
{
    if (m_pMasterPopup || (m_ePopupMode != eOpenRight && m_ePopupMode != eOpenEither))
        return false;
    popup(point, nullptr, true, true);
    redrawCascade();
    return true;
}

bool PopupMenu::onMouseMove(GP::Point point, bool, bool, UIA::EventData*)
{
    PopupMenu* menu = m_pMasterPopup ? walkCascade(point) : nullptr;
    if (!menu)
        return false;
    if (menu->m_bDragging) {
        const int32_t height = menu->contentHeight();
        const int32_t visible = menu->visibleHeight();
        const float ratio = height > visible ? float(visible) / float(height) : 1.0f;
        // Measured from where the drag began, so rounding does not add up between moves. With 200
        // pixels of rows, 100 visible and a start at 0, moving the handle down by 20 gives dy -20,
        // ratio 0.5 and an offset of -40, held between -100 and 0.
        const int32_t dy = menu->m_iDragStartY - point.y;
        const int32_t lowest = height > visible ? -(height - visible) : 0;
        menu->m_iScrollX = menu->m_dragStartScroll.x;
        menu->m_iScrollY = std::max(std::min(int32_t(float(menu->m_dragStartScroll.y) + float(dy) / ratio), 0), lowest);
        invalidate(0);
        return true;
    }
    const int32_t row = menu->findMenuEntry(point);
    m_pLastHighLightedPopup = menu;
    if (row < 0)
        return false;
    const bool changed = row != menu->m_iHighlighted;
    if (changed) {
        // Leaving a row closes the branch it had opened, the deeper menus first.
        if (const Entry* old = menu->getEntry(menu->m_iHighlighted); old && old->subMenu) {
            old->subMenu->closeSubMenus();
            old->subMenu->close(false);
        }
        menu->m_iHighlighted = row;
    }
    PopupMenu* sub = menu->isValidIndex(row) ? menu->m_collEntries[size_t(row)]->subMenu : nullptr;
    // An open sub-menu is left alone while the pointer stays on its row. A new one starts a pixel
    // right of this menu: row 2 with 15-pixel rows, a margin of 3 and the menu's top at 100 gives
    // y 133.
    if (sub && !sub->m_bOpen) {
        // Placed by the row's position without the scroll offset.
        sub->popup(GP::Point(menu->m_menuRect.x2 + 1, menu->m_menuRect.y1 + menu->m_iMargin + row * getLineHeight()),
                   nullptr, false, false);
        redrawCascade();
        return true;
    }
    if (changed)
        redrawCascade();
    return changed;
}

bool PopupMenu::onMouseWheel(int16_t delta, bool, bool command, UIA::EventData*)
{
    PopupMenu* target = m_pLastHighLightedPopup ? m_pLastHighLightedPopup : this;
    // The command modifier scrolls by the visible height per wheel unit, otherwise by one row.
    const int32_t unit = command ? target->visibleHeight() : getLineHeight();
    // Multiplying first keeps fine wheel steps: a fifth of a unit with 15-pixel rows moves 3
    // pixels, where dividing first would give 0.
    const int32_t step = unit * delta / UIA::MouseWheelEventData::getDeltaUnit();
    target->setScrollOffset(GP::Point(target->m_iScrollX, target->m_iScrollY + step));
    invalidate(0);
    return true;
}

// --- Life on a form -----------------------------------------------------------------------------

void PopupMenu::onInit(Form* form)
{
    // The manager comes from the form passed in, since this runs before Control::onInit(). An ID
    // of 0 loads nothing, and a font that is already loaded is kept.
    if (m_font.getID() != 0 && !m_font.isLoaded() && form && form->getFontManager())
        m_font.load(*form->getFontManager(), false);
    Control::onInit(form);
    m_originalPos = getPosition();
    // This timer drives the release countdown that popup() sets.
    setTimer(kPopupTimer, 1);
}

void PopupMenu::onDestroy()
{
    deleteTimer(kPopupTimer);
    m_iReleaseCountdown = -1;
    // releaseFont() finds the font manager through the form, so it has to run before
    // Control::onDestroy().
    releaseFont();
    if (m_pMasterPopup == this)
        m_pMasterPopup = nullptr;
    Control::onDestroy();
}

// --- Drawing ------------------------------------------------------------------------------------

void PopupMenu::onDraw(UIA::Picture& picture)
{
    if (!m_bOpen)
        return;
    Control::onDraw(picture);
    drawFrame(picture);
    if (m_bScrolling)
        drawScrollBar(picture);
    drawRows(picture);
    // Sub-menus are drawn last and so lie over their parent; closed ones return at once from their
    // own onDraw().
    for (Entry* entry : m_collEntries)
        if (entry->subMenu)
            entry->subMenu->onDraw(picture);
}

void PopupMenu::drawFrame(UIA::Picture& picture) const
{
    const GP::Rect& r = m_menuRect;
    const int32_t s = m_iShadowWidth;
    const int32_t bodyRight = r.x2 - s;
    const int32_t bodyBottom = r.y2 - s;
    for (int32_t y = r.y1; y < bodyBottom; ++y) {
        // The body's corner pixels are left out.
        const int32_t i = (y == r.y1 || y == bodyBottom - 1) ? 1 : 0;
        const int32_t left = r.x1 + i;
        const int32_t right = bodyRight - i;
        // Beside the rows only the margins are painted, since drawRow() fills its own background.
        if (y >= m_contentRect.y1 && y < m_contentRect.y2) {
            picture.drawLineH(left, y, m_contentRect.x1 - left, m_colorBackground);
            picture.drawLineH(m_contentRect.x2, y, right - m_contentRect.x2, m_colorBackground);
        } else {
            picture.drawLineH(left, y, right - left, m_colorBackground);
        }
        // The shadow starts s rows below the top, its first line one pixel short. On the body's
        // last row i is 1, so the line begins a pixel earlier and fills the corner left out of the
        // body.
        if (y - r.y1 >= s)
            picture.drawLineH(bodyRight - i, y, i + s - (y - r.y1 == s ? 1 : 0), m_colorShadow);
    }
    for (int32_t y = bodyBottom; y < r.y2; ++y) {
        const int32_t j = y == r.y2 - 1 ? 1 : 0;
        // For a menu 100 wide with a shadow of 4 the lines run from x 4 to 100, and the last one
        // from 5 to 99, which rounds the corners.
        picture.drawLineH(r.x1 + s + j, y, r.x2 - j - (r.x1 + s + j), m_colorShadow);
    }
}

void PopupMenu::drawScrollBar(UIA::Picture& picture)
{
    const GP::Rect& c = m_contentRect;
    m_scrollTrack = GP::Rect(c.x2 + m_iMargin, c.y1, c.x2 + m_iMargin + m_iScrollBarWidth, c.y2);
    const GP::Rect& t = m_scrollTrack;
    picture.drawLineH(t.x1 + 1, t.y1, t.getWidth() - 2, m_colorContent);
    picture.drawLineH(t.x1 + 1, t.y2 - 1, t.getWidth() - 2, m_colorContent);
    picture.drawLineV(t.x1, t.y1 + 1, t.getHeight() - 2, m_colorContent);
    picture.drawLineV(t.x2 - 1, t.y1 + 1, t.getHeight() - 2, m_colorContent);
    const GP::Rect inner(t.x1 + 2, t.y1 + 2, t.x2 - 2, t.y2 - 2);
    const int32_t track = inner.getHeight();
    const int32_t height = contentHeight();
    const int32_t visible = visibleHeight();
    // The handle takes the same share of the track as the track does of the rows: a track of 96
    // and 384 pixels of rows give 24. The 64-bit product cannot overflow for int32_t heights.
    int32_t length = height < 1 ? track : int32_t(int64_t(track) * track / height);
    // The upper limit is applied last, so it wins over the minimum of 4 when very little is
    // visible.
    length = std::min(std::max(length, 4), visible - 4);
    const int32_t hidden = height - visible;
    // Maps the scroll offset to the handle's free travel: at -142 with 284 pixels hidden, half of
    // 96 - 24 puts the handle 36 pixels down.
    const int32_t top = hidden > 0 ? int32_t(float(-m_iScrollY) / float(hidden) * float(track - length)) : 0;
    // Kept for handleHitRect(), so a press is tested against the handle as it was last drawn.
    m_scrollHandle = GP::Rect(inner.x1, inner.y1 + top, inner.x2, inner.y1 + top + length);
    picture.fillArea(m_scrollHandle.x1, m_scrollHandle.y1, m_scrollHandle.getWidth(), m_scrollHandle.getHeight(),
                     m_colorContent);
}

void PopupMenu::drawRows(UIA::Picture& picture) const
{
    const bool wasClipping = picture.isClipping();
    const GP::Rect savedClip = picture.getClipRect();
    GP::Rect clip = wasClipping ? m_contentRect.intersection(savedClip) : m_contentRect;
    if (clip.isEmpty())
        clip = GP::Rect();
    picture.setClipRect(clip);
    const int32_t lineHeight = getLineHeight();
    const int32_t indent = containsStateItems() ? m_iMarkSize + 5 : 0;
    for (int32_t i = 0; i < getEntryCount(); ++i) {
        const int32_t top = m_contentRect.y1 + m_iScrollY + i * lineHeight;
        // Rows that show in part are drawn and cut by the clip. With content from 20 to 100, an
        // offset of -30 and rows of 15, row 1 ends exactly at 20 and is skipped, and row 2 is the
        // first drawn.
        if (top + lineHeight > m_contentRect.y1 && top < m_contentRect.y2)
            drawRow(picture, i, top, indent);
    }
    // A picture that was not clipping has to go back to that state; setting the saved rectangle
    // would leave clipping switched on.
    if (wasClipping)
        picture.setClipRect(savedClip);
    else
        picture.resetClipRect();
}

void PopupMenu::drawRow(UIA::Picture& picture, int32_t index, int32_t top, int32_t indent) const
{
    const Entry& entry = *m_collEntries[size_t(index)];
    const GP::Rect& c = m_contentRect;
    const int32_t lineHeight = getLineHeight();
    const bool highlighted = index == m_iHighlighted;
    picture.fillArea(c.x1, top, c.getWidth(), lineHeight, highlighted ? m_colorSelection : m_colorBackground);
    if (entry.isSeparator()) {
        picture.drawLineH(c.x1, top + lineHeight / 2, c.getWidth(), m_colorContent);
        return;
    }
    if (const Font* font = getRootFont()) {
        if (highlighted && m_bUseSelectionFont)
            font->drawSelected(picture, c.x1 + indent, top, c.getWidth(), font->getCharHeight(), entry.text.c_str());
        else
            font->draw(picture, c.x1 + indent, top, c.getWidth(), font->getCharHeight(), entry.text.c_str());
    } else {
        const UIA::DETAIL::FontImplFreeType& face = UIA::DETAIL::FontImplFreeType::getStandard();
        // The standard face is placed by its baseline, so the ascent is added to the row's top.
        face.draw(picture, c.x1 + indent, top + face.getMetrics().ascent, entry.text.c_str(), kPopupTextColor);
    }
    if (entry.subMenu) {
        const int32_t a = int32_t(std::trunc(top + lineHeight * 0.5 - 3.5));
        const int32_t x = c.x2 - m_iMarkSize;
        for (int32_t k = 0; k < 4; ++k)
            picture.drawLineV(x - 4 + k, a + k, 7 - 2 * k, m_colorContent);
    }
    if (entry.state == 1) {
        const int32_t m = int32_t(std::trunc(top + lineHeight * 0.5));
        for (int32_t k = 0; k < 5; ++k) {
            const int32_t half = 2 - std::abs(k - 2);
            picture.drawLineV(c.x1 + k, m - half, 2 * half + 1, m_colorContent);
        }
    }
}

// --- Record -------------------------------------------------------------------------------------

bool PopupMenu::read(GP::Stream& stream)
{
    // The old entries go before anything is read, so a failed read leaves the menu empty or with
    // the entries that were complete before the failure.
    clear();
    if (!Control::read(stream))
        return false;
    const uint32_t version = stream.readU32();
    if (!stream.isOk() || !DETAIL::isKnownRecordVersion(version, kRecordVersion, "PopupMenu control"))
        return false;
    const uint32_t count = stream.readU32();
    // The stream state is part of the condition, so a count larger than the data ends the loop
    // early.
    for (uint32_t i = 0; i < count && stream.isOk(); ++i) {
        const uint8_t kind = stream.readU8();
        if (!stream.isOk())
            break;
        // Any kind other than 0 becomes a separator, and no further fields are read for it.
        if (kind != kPopupEntryKind) {
            addSeparator();
            continue;
        }
        const std::string text = stream.readString();
        const int32_t userData = stream.readS32();
        // Checked before the entry is added, so text with missing user data is not kept.
        if (!stream.isOk())
            break;
        addEntry(text.c_str(), nullptr, userData);
    }
    return stream.isOk();
}

bool PopupMenu::write(GP::Stream& stream)
{
    if (!Control::write(stream))
        return false;
    stream.writeU32(kRecordVersion);
    stream.writeU32(uint32_t(m_collEntries.size()));
    for (const Entry* entry : m_collEntries) {
        // A disabled entry is written as its kind byte alone, matching read(), which goes on to
        // the next entry after that byte. For the others text and user data follow; captions,
        // states and sub-menus are not part of the record.
        if (entry->disabled) {
            stream.writeU8(kPopupSeparatorKind);
            continue;
        }
        stream.writeU8(kPopupEntryKind);
        stream.writeString(entry->text);
        stream.writeS32(entry->userData);
    }
    return stream.isOk();
}

} // namespace QZ::XGL
