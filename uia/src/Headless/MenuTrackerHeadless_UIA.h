// The scripted menu tracker: it answers every popup from the steps queued
// beforehand (choose an item by command ID or by its path of positions,
// or dismiss the menu) and dismisses when none is left. It keeps what it
// was shown, so that tests can see where and which menu popped up.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "uia/src/Services/MenuTracker_UIA.h"

#include <deque>
#include <vector>

namespace QZ::UIA::DETAIL {

class MenuTrackerHeadless : public MenuTracker {
public:
    struct tShown {
        int32_t menuId = 0;
        bool atPointer = false;  // shown at the mouse pointer
        GP::Point position;      // the screen position otherwise
    };

    // The process's scripted tracker.
    static MenuTrackerHeadless& getDefault();

    // The first item with the command in the menu shown, else in its
    // sub-menus (the order of the layer's search by command ID).
    void chooseCommand(int32_t commandId);
    // Positions from the menu shown down through sub-menus to the item.
    void choosePath(std::vector<int> positions);
    void dismiss();
    // Forgets the steps left and what was shown.
    void reset();

    uint32_t track(PlatformMenu& menu, WindowBase& window, const GP::Point* screenPosition) override;

    const std::vector<tShown>& getShown() const { return m_shown; }

private:
    struct tStep {
        enum eKind { eCommand, ePath, eDismiss } kind = eDismiss;
        int32_t commandId = 0;
        std::vector<int> path;
    };
    static uint32_t chooseByPath(PlatformMenu& menu, const std::vector<int>& path);
    static uint32_t chooseByCommand(PlatformMenu& menu, int32_t commandId);

    std::deque<tStep> m_steps;
    std::vector<tShown> m_shown;
};

} // namespace QZ::UIA::DETAIL
