// The menus that the platform menu wrappers (HMenu and its kin) act on:
// an in-memory menu model in place of a desktop menu manager. A menu has an
// ID, a title and items; an item has a text, a command ID, enable and mark
// state, a key equivalent and the ID of a sub-menu. A menu is known by its
// ID from its creation until it is disposed of, so that items find their
// sub-menus and new menus find the IDs in use. The menu bar is one root menu whose items
// name the menus it shows. The menu service that shows and tracks menus
// reads this model. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QZ::UIA::DETAIL {

struct PlatformMenuItem {
    std::string text;
    int32_t commandId = 0;
    bool enabled = true;
    uint8_t mark = 0;             // 0xA5 for a checked item
    char commandChar = 0;         // key equivalent 'A'..'Z', '0'..'9'; 0 for none
    int32_t virtualKey = -1;      // key equivalent as a Mac virtual key; -1 for none
    uint32_t keyModifiers = 0;    // kMenu* bits; 0: the command key alone
    int32_t subMenuId = 0;        // the sub-menu's ID; 0 for none
};

class PlatformMenu {
public:
    // Item modifier bits of key equivalents.
    static constexpr uint32_t kMenuShift = 1, kMenuOption = 2, kMenuControl = 4, kMenuNoCommand = 8;

    PlatformMenu(int32_t id, std::string title) : m_nId(id), m_strTitle(std::move(title)) {}

    int32_t getId() const { return m_nId; }
    const std::string& getTitle() const { return m_strTitle; }
    void setTitle(std::string title) { m_strTitle = std::move(title); }
    std::vector<PlatformMenuItem>& getItems() { return m_items; }
    const std::vector<PlatformMenuItem>& getItems() const { return m_items; }

    // The first item with the command ID, in this menu's own items first and
    // then in its sub-menus in item order; false when there is none.
    bool findCommand(int32_t commandId, PlatformMenu*& menu, int& position);

    // Known menus. insert makes a menu known by its ID (a menu inserted
    // twice is known once); where menus share an ID, find answers the one
    // inserted last (a temporary popup keeps the IDs it asks for). remove
    // forgets a menu and takes it off the menu bar unless another known
    // menu has its ID.
    static void insert(PlatformMenu* menu);
    static void remove(PlatformMenu* menu);
    static PlatformMenu* find(int32_t id);

    // The current menu bar: its items name the menus it shows, in order.
    // The application's own bar is current unless another was made current.
    static PlatformMenu& getMenuBar();
    // Makes a bar current (null: the application's own); answers the bar
    // that was current.
    static PlatformMenu* setCurrentMenuBar(PlatformMenu* bar);
    static bool isApplicationMenuBar(const PlatformMenu* bar);

private:
    bool findCommandIn(int32_t commandId, PlatformMenu*& menu, int& position, int depth);

    int32_t m_nId;
    std::string m_strTitle;
    std::vector<PlatformMenuItem> m_items;
};

} // namespace QZ::UIA::DETAIL
