// One row of a tree-structured popup menu: what kind of row it is and the
// flags every kind shares. The menu's tree node owns its entry.
#pragma once

#include <cstdint>

namespace QZ::XGL::DETAIL {

class MenuEntry {
public:
    // The kinds of row; kinds from eMenuEntryApplication on are the
    // application's own.
    enum eMenuEntryType : int32_t {
        eMenuEntryCommon = 1,
        eMenuEntrySubMenu = 2,
        eMenuEntrySeparator = 3,
        eMenuEntryCheckbox = 4,
        eMenuEntryApplication = 5,
    };

    MenuEntry() = default;
    MenuEntry(const MenuEntry&) = delete;
    MenuEntry& operator=(const MenuEntry&) = delete;
    virtual ~MenuEntry() = default;
    virtual int32_t getMenuEntryType() const = 0;

    // Free for the application (a command or parameter number).
    uint32_t getUserID() const { return m_uUserID; }
    void setUserID(uint32_t id) { m_uUserID = id; }
    // A disabled row is drawn disabled and cannot be chosen.
    bool isEnabled() const { return m_bEnabled; }
    void setEnabled(bool enabled) { m_bEnabled = enabled; }
    // Only a selectable row follows the mouse and can be chosen.
    bool isSelectable() const { return m_bSelectable; }
    void setSelectable(bool selectable) { m_bSelectable = selectable; }

private:
    uint32_t m_uUserID = 0;
    bool m_bEnabled = true;
    bool m_bSelectable = true;
};

} // namespace QZ::XGL::DETAIL
