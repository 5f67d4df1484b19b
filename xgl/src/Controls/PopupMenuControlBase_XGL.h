// The behaviour of a tree-structured popup menu: a cascading menu shown as
// the form manager's overlay control, whose every open level is a list on
// the inner form (control ID = the level's depth). It pops up and closes,
// opens a sub-menu after the pointer rests on its row, places each level
// beside its parent (to the left when there is no room on the right), keeps
// the control's rectangle equal to the union of the open levels, and
// reports choices and level changes to its listeners. The content is
// reached only through the four pure operations, by index path.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/SubFormControl_XGL.h"
#include "xgl/src/Detail/MenuIndexPath_XGL.h"

#include <cstdint>

namespace QZ::XGL {

class FormManager;

namespace DETAIL {
class MenuEntry;
class ListControlDefImpl;
template <class List>
class MenuControl;
} // namespace DETAIL

class PopupMenuControlBase : public SubFormControl {
public:
    using tMenuLevel = DETAIL::MenuControl<DETAIL::ListControlDefImpl>;
    using tMenuIndexPath = DETAIL::tMenuIndexPath;

    enum ePopupMenuEvent : uint32_t {
        eMnuEntryChosen = eCtlValueChanged, // path of the chosen entry
        eMnuLevelCreated = 100101,          // path of the level's entries and the level, before it is placed
        eMnuLevelDestroyed = 100102,        // path of the level's entries
        eMnuEntryHighlighted = 100103,      // path of the highlighted entry
    };

    // The record of the menu's control events.
    struct MenuEventData : ControlEventData {
        const tMenuIndexPath* path = nullptr;
        Control* level = nullptr; // only with eMnuLevelCreated
    };

    static constexpr uint32_t kControlID = 0xFFFABC;
    static constexpr int32_t kSubMenuOffset = -10;  // a sub-menu opens 10 pixels inside its row's corner
    static constexpr int32_t kSubMenuDelay = 10;    // timer ticks the pointer rests before a sub-menu opens

    PopupMenuControlBase();
    ~PopupMenuControlBase() override;

    bool onEvent(uint32_t event, UIA::EventData* data) override;
    void onInit(Form* form) override;
    void onDestroy() override;

    // --- Content ------------------------------------------------------------
    virtual int getNumEntries(const tMenuIndexPath& path) const = 0;
    virtual int32_t getMenuEntryType(const tMenuIndexPath& path) const = 0;
    virtual DETAIL::MenuEntry* getMenuEntry(const tMenuIndexPath& path) const = 0;
    virtual tMenuLevel* createMenuControl(const tMenuIndexPath& path, int firstEntryOffset) = 0;
    // A level chose the entry: 100001, then a sub-menu opens on the next
    // tick, a plain or check-box entry closes the menu, others stay open.
    virtual void onMenuEntrySelection(const tMenuIndexPath& path);

    // --- Showing ------------------------------------------------------------
    // Closes the menu, then shows it with its root level at the point of the
    // form manager's window.
    void popup(const GP::Point& point, FormManager* formManager);
    void close();
    bool isOpen() const;
    FormManager* getFormManager() const { return m_pFormManager; }
    int32_t getLevelCount() const { return m_iLevelCount; }

    // --- Levels -------------------------------------------------------------
    void addMenuControl(const GP::Point& position, const tMenuIndexPath& path, int firstEntryOffset);
    void openSubMenu();
    // Removes every level deeper than the path's length.
    void closeAllSubMenusUnder(const tMenuIndexPath& path);
    // The level showing the entries at the path, null when none is open.
    tMenuLevel* findMenuControl(const tMenuIndexPath& path) const;
    void startSubMenuTimeOut(const tMenuIndexPath& path);
    void onMenuEntryHighlighted(const tMenuIndexPath& path);
    void onSubMenuClose(const tMenuIndexPath& path);
    void captureTheMouse();
    // Places a level (rectangle in inner-form coordinates) beside its parent
    // and inside this control's form, then fits this control to the levels.
    void setControlPosition(Control* level, const GP::Rect& rect);
    // The rectangle moved inside the bounds; one larger than the bounds ends
    // flush with their right and bottom edges.
    static GP::Rect moveInside(const GP::Rect& bounds, const GP::Rect& rect);
    GP::Rect getAllControlsBoundRect() const;

    const tMenuIndexPath& getPendingPath() const { return m_pendingPath; }
    int32_t getSubMenuCountdown() const { return m_iSubMenuCountdown; }

private:
    bool dispatchEvent(uint32_t event, UIA::EventData* data);
    void onTimerTick();
    bool pointOnALevel(const GP::Point& point) const;
    void notifyPath(uint32_t event, const tMenuIndexPath& path, Control* level = nullptr);
    tMenuLevel* levelAtDepth(size_t depth) const;

    FormManager* m_pFormManager = nullptr;
    int32_t m_iLevelCount = 0;
    int32_t m_iSubMenuOffsetX = kSubMenuOffset;
    int32_t m_iSubMenuOffsetY = kSubMenuOffset;
    tMenuIndexPath m_pendingPath;
    int32_t m_iSubMenuCountdown = -1; // timer ticks until the pending sub-menu opens; -1 idle
    int32_t m_iSubMenuDelay = kSubMenuDelay;
};

} // namespace QZ::XGL
