/*
 * Edits platform menus through light handles. Calls by position resolve their item with itemAt and
 * calls by ID with itemWithId, which also searches sub-menus; both yield a menu and an index, and
 * on a miss the caller changes nothing or answers a default. Sub-menus are linked by ID rather
 * than by pointer, so a sub-menu has to be registered with PlatformMenu::insert before it can be
 * reached from its item. Commands and sub-menus inserted into a menu are counted in the handle,
 * and a menu bar uses that count to leave out empty menus.
 */
#include "uia/src/Services/HMenu_UIA.h"

#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Events/FourCC_UIA.h"
#include "uia/src/Services/HMenuBar_UIA.h"
#include "uia/src/Services/HPopupMenu_UIA.h"
#include "uia/src/Services/KeyTables_UIA.h"
#include "uia/src/Services/Keys_UIA.h"
#include "uia/src/Services/PlatformMenu_UIA.h"

#include <cstring>

namespace QZ::UIA {

using DETAIL::PlatformMenu;
using DETAIL::PlatformMenuItem;

bool HMenu::s_bInit = false;
bool HMenu::s_bUseAppMenuBar = false;
int32_t HMenu::s_guardPopupMenu = 0;

// Holds a menu and an index rather than an item pointer, so the item can also be erased from the
// menu that owns it. It goes stale as soon as that menu's list changes.
struct HMenu::tItemRef {
    PlatformMenu* menu = nullptr;
    int index = -1;
    PlatformMenuItem* get() const { return menu ? &menu->getItems()[size_t(index)] : nullptr; }
};

namespace {

std::string menuTitle(const char* text)
{
    unsigned char title[HMenu::kMaxTitleLength + 2];
    HMenu::makeTitleString(text, title);
    return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
}

// The item's key equivalent from a layer shortcut: the key in the low 16
// bits, modifier flags in the top 8.
void setKeyEquivalent(PlatformMenuItem& item, uint32_t shortcut)
{
    const uint32_t key = shortcut & 0xFFFF;
    const uint32_t modifiers = shortcut & 0xFF000000;
    // Letters and digits become the command character. Other keys go through the Mac key table,
    // and a key without an entry there leaves virtualKey as it was.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        item.commandChar = char(key);
    } else {
        const uint32_t mac = DETAIL::Keys::UIAToMacOS(key);
        if (mac != DETAIL::KeyTables::kNoKey)
            item.virtualKey = int32_t(mac);
    }
    if (modifiers == eModCommand)
        return; // the command key alone is the menu's default
    // From here the modifiers are spelled out: Shift with Command gives kMenuShift alone, Shift
    // without Command gives kMenuNoCommand and kMenuShift together.
    item.keyModifiers = (modifiers & eModCommand) ? 0 : PlatformMenu::kMenuNoCommand;
    if (modifiers & eModShift)
        item.keyModifiers |= PlatformMenu::kMenuShift;
    if (modifiers & eModControl)
        item.keyModifiers |= PlatformMenu::kMenuControl;
    if (modifiers & eModOption)
        item.keyModifiers |= PlatformMenu::kMenuOption;
}

} // namespace

void HMenu::makeTitleString(const char* text, unsigned char* out)
{
    int length = 0;
    bool dropped = false; // the previous character was a dropped '&'
    // For example "&File" becomes "File", "A && B" becomes "A & B" and "&&&" becomes "&". The
    // limit of 239 also keeps the length within its single byte.
    for (const char* p = text ? text : ""; *p && length < kMaxTitleLength; ++p) {
        if (*p == '&' && !dropped) {
            dropped = true;
            continue;
        }
        dropped = false;
        out[1 + length++] = (unsigned char)*p;
    }
    out[0] = (unsigned char)length;
    out[1 + length] = 0;
}

HMenu::tItemRef HMenu::itemAt(int position) const
{
    // An empty reference stands for no such item; its get() answers null, which the callers test.
    if (!m_pMenu || position < 0 || position >= int(m_pMenu->getItems().size()))
        return {};
    return {m_pMenu, position};
}

HMenu::tItemRef HMenu::itemWithId(int commandId) const
{
    tItemRef ref;
    if (!m_pMenu || !m_pMenu->findCommand(commandId, ref.menu, ref.index))
        return {};
    return ref;
}

int HMenu::insertPosition(int position) const
{
    // With three items, -1 becomes 3; without a menu it becomes 0.
    return position < 0 ? getItemCount() : position;
}

int HMenu::insertCommandAt(int position, const char* text, int commandId, uint32_t flags, uint32_t shortcut)
{
    position = insertPosition(position);
    // The quit command lives in the application menu of the menu service.
    if (uint32_t(commandId) == fourCC("quit") || !m_pMenu)
        return position;
    if (s_bUseAppMenuBar) {
        if (uint32_t(commandId) == fourCC("pref"))
            return position; // a standard command of the application menu
        if (uint32_t(commandId) == fourCC("abou")) {
            HMenu appMenu = HMenuBar::getApplicationMenu();
            // A handle already on the application menu falls through and inserts the item itself,
            // which ends the recursion after one step.
            if (appMenu.getHandle() != m_pMenu) {
                appMenu.insertCommandAt(position, text, commandId, flags, shortcut);
                return position;
            }
        }
    }
    PlatformMenuItem item;
    item.text = menuTitle(text);
    item.commandId = commandId;
    item.enabled = (flags & kDisabled) == 0;
    item.mark = (flags & kChecked) ? kCheckMark : 0;
    if (shortcut != 0)
        setKeyEquivalent(item, shortcut);
    auto& items = m_pMenu->getItems();
    // A position past the end appends: 10 in a list of three is taken as 3, though 10 is still
    // returned.
    items.insert(items.begin() + std::min<size_t>(size_t(position), items.size()), item);
    // Counts what this handle inserted, not what the menu holds: separators are left out, and
    // destroying items does not lower it.
    ++m_nItemCount;
    return position;
}

int HMenu::insertSubMenuAt(int position, const char* title, const HPopupMenu& subMenu)
{
    position = insertPosition(position);
    PlatformMenu* sub = subMenu.getHandle();
    if (!m_pMenu || !sub)
        return position;
    if (m_bMenuBar) {
        // A menu bar shows no empty menus.
        if (subMenu.getInsertedCount() > 0) {
            // In a bar the entry is appended whatever the position, and the title is given to the
            // sub-menu as well as to the entry. The bar's own count is not raised.
            sub->setTitle(menuTitle(title));
            PlatformMenu::insert(sub);
            m_pMenu->getItems().push_back({sub->getTitle(), 0, true, 0, 0, -1, 0, sub->getId()});
        }
        return position;
    }
    // Registered so that getHSubMenuAt and destroy can find it by the ID stored in the item.
    PlatformMenu::insert(sub);
    PlatformMenuItem item;
    item.text = menuTitle(title);
    item.subMenuId = sub->getId();
    auto& items = m_pMenu->getItems();
    items.insert(items.begin() + std::min<size_t>(size_t(position), items.size()), item);
    ++m_nItemCount;
    return position;
}

int HMenu::insertSeparatorAt(int position)
{
    position = insertPosition(position);
    if (!m_pMenu)
        return position;
    PlatformMenuItem item;
    item.text = "-";
    auto& items = m_pMenu->getItems();
    items.insert(items.begin() + std::min<size_t>(size_t(position), items.size()), item);
    return position;
}

int HMenu::getItemCount() const
{
    return m_pMenu ? int(m_pMenu->getItems().size()) : 0;
}

int HMenu::getItemTypeAt(int position) const
{
    const PlatformMenuItem* item = itemAt(position).get();
    // Only a positive ID counts as a sub-menu here, so an entry for the application menu, whose ID
    // is negative, is not typed as one.
    if (item && item->subMenuId > 0)
        return eSubMenuItem;
    if (item && item->text == "-")
        return eSeparatorItem;
    return eCommandItem;
}

int HMenu::getCmdIdAt(int position) const
{
    const PlatformMenuItem* item = itemAt(position).get();
    return item ? item->commandId : -1;
}

HMenu HMenu::getHSubMenuAt(int position) const
{
    const PlatformMenuItem* item = itemAt(position).get();
    return HMenu(item ? PlatformMenu::find(item->subMenuId) : nullptr);
}

void HMenu::getItemTextAt(int position, std::string& out) const
{
    // Without such an item, out keeps its old content.
    if (const PlatformMenuItem* item = itemAt(position).get())
        out = item->text;
}

void HMenu::setItemTextAt(int position, const char* text)
{
    // Unlike the insert calls this keeps each '&' as it stands, and it cuts at 255 bytes instead
    // of 239. A null text empties the title.
    if (PlatformMenuItem* item = itemAt(position).get())
        item->text = text ? std::string(text, strnlen(text, 255)) : std::string();
}

void HMenu::checkItemAt(int position, bool check)
{
    if (PlatformMenuItem* item = itemAt(position).get())
        item->mark = check ? kCheckMark : 0;
}

bool HMenu::getItemCheckedAt(int position) const
{
    const PlatformMenuItem* item = itemAt(position).get();
    return item && item->mark == kCheckMark;
}

void HMenu::enableItemAt(int position, bool enable)
{
    if (PlatformMenuItem* item = itemAt(position).get())
        item->enabled = enable;
}

bool HMenu::getItemEnabledAt(int position) const
{
    const PlatformMenuItem* item = itemAt(position).get();
    return item && item->enabled;
}

void HMenu::destroyItemAt(int position)
{
    // Removes the entry only; a sub-menu it names stays registered and is not destroyed.
    if (itemAt(position).get())
        m_pMenu->getItems().erase(m_pMenu->getItems().begin() + position);
}

bool HMenu::findItemId(int commandId, HMenu& menu, int& position) const
{
    const tItemRef ref = itemWithId(commandId);
    if (!ref.menu)
        return false;
    // Only the target of the handle changes; its menu-bar flag and count stay. On a miss neither
    // output is touched.
    menu.m_pMenu = ref.menu;
    position = ref.index;
    return true;
}

int HMenu::findItemPosId(int commandId) const
{
    const tItemRef ref = itemWithId(commandId);
    // An item found in a sub-menu answers -1, since its index would mean nothing here. With no
    // menu at all both pointers are null, and the index is its default of -1.
    return !m_bMenuBar && ref.menu == m_pMenu ? ref.index : -1;
}

bool HMenu::destroyItemId(int commandId)
{
    const tItemRef ref = itemWithId(commandId);
    // Erased from the menu that holds it, which may be a sub-menu of this one.
    if (ref.menu)
        ref.menu->getItems().erase(ref.menu->getItems().begin() + ref.index);
    return ref.menu != nullptr;
}

bool HMenu::setItemTextID(int commandId, const char* text)
{
    const tItemRef ref = itemWithId(commandId);
    if (ref.menu)
        HMenu(ref.menu).setItemTextAt(ref.index, text);
    // The temporary handle applies the same length limit and null handling as the call by
    // position.
    return ref.menu != nullptr;
}

bool HMenu::checkItemId(int commandId, bool check)
{
    PlatformMenuItem* item = itemWithId(commandId).get();
    if (item)
        item->mark = check ? kCheckMark : 0;
    return item != nullptr;
}

bool HMenu::enableItemId(int commandId, bool enable)
{
    PlatformMenuItem* item = itemWithId(commandId).get();
    if (item)
        item->enabled = enable;
    return item != nullptr;
}

bool HMenu::getItemCheckedId(int commandId) const
{
    const PlatformMenuItem* item = itemWithId(commandId).get();
    return item && item->mark == kCheckMark;
}

bool HMenu::getItemEnabledId(int commandId) const
{
    const PlatformMenuItem* item = itemWithId(commandId).get();
    return item && item->enabled;
}

void HMenu::getItemTextID(int commandId, std::string& out) const
{
    if (const PlatformMenuItem* item = itemWithId(commandId).get())
        out = item->text;
}

void HMenu::destroy(bool)
{
    if (!m_pMenu)
        return;
    if (m_bMenuBar) {
        // The application's bar is cleared; a bar of a plug-in's own goes.
        if (PlatformMenu::isApplicationMenuBar(m_pMenu)) {
            m_pMenu->getItems().clear();
        } else {
            // Taken out of use first, so that the current bar does not point at a deleted menu.
            if (&PlatformMenu::getMenuBar() == m_pMenu)
                PlatformMenu::setCurrentMenuBar(nullptr);
            delete m_pMenu;
        }
    } else {
        // Sub-menus first; the list is copied because destroying a sub-menu
        // changes the menus that are known.
        const std::vector<PlatformMenuItem> items = m_pMenu->getItems();
        for (const PlatformMenuItem& item : items) {
            PlatformMenu* sub = item.subMenuId != 0 ? PlatformMenu::find(item.subMenuId) : nullptr;
            // The temporary handle is not flagged as a menu bar, so the sub-menu goes through this
            // same branch and takes its own sub-menus with it first. The comparison keeps a menu
            // that lists itself from being destroyed twice.
            if (sub && sub != m_pMenu)
                HMenu(sub).destroy(true);
        }
        // Unregistered before it is deleted, so find cannot return a dead menu.
        PlatformMenu::remove(m_pMenu);
        delete m_pMenu;
    }
    // Only this handle is cleared. After a deletion, other handles on the same menu still hold the
    // old pointer and must not be used.
    m_pMenu = nullptr;
}

bool HMenu::globalInit()
{
    s_bInit = true;
    return true;
}

void HMenu::globalDeinit()
{
    s_bInit = false;
}

} // namespace QZ::UIA
