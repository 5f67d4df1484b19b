// The desktop menu tracker's translation of a platform menu tree into the
// toolkit's popup menu: entries in item order with separators, disabled
// and checked items and sub-menus; the menu word of a choice; the room a
// fully opened cascade needs. (Under Xvfb, XglDemo_test runs it whole.)
#include "MenuTestKit.h"

#include "uia/src/Services/MenuTracker_UIA.h"
#include "uia/src/Services/PlatformMenu_UIA.h"
#include "uia/src/Services/PopupMenu_UIA.h"
#include "xgl/src/Windows/PopupMenuTracker_XGL.h"

#include <string>

namespace PopupMenuTracker_test {

using namespace xgl_test;
using QZ::UIA::DETAIL::MenuTracker;

namespace {

// "Clear" 999, a separator, a disabled and a checked command, then the
// sub-menu "Fixed Components" (menu 1001: Gain 1000, Bass 1001) and a
// disabled "-" command (a separator by its text).
struct TrackerTree : FormSurface {
    TrackerTree()
    {
        top.create(1000);
        top.insertCommandAt(-1, "Clear", 999, 0, 0);
        top.insertSeparatorAt(-1);
        top.insertCommandAt(-1, "Off", 5, 1, 0);
        top.insertCommandAt(-1, "On", 6, 2, 0);
        fixed.create(1001);
        fixed.insertCommandAt(-1, "Gain", 1000, 0, 0);
        fixed.insertCommandAt(-1, "Bass", 1001, 0, 0);
        top.insertSubMenuAt(-1, "Fixed Components", fixed);
        top.insertCommandAt(-1, "-", 7, 0, 0);
        shown = place(new PopupMenu, 40);
        PopupMenuTracker::fillMenu(*shown, *top.getHandle(), origins);
    }
    ~TrackerTree() override { PopupMenu::closeCascade(); }

    QZ::UIA::PopupMenu top;
    QZ::UIA::HPopupMenu fixed;
    PopupMenu* shown = nullptr;
    PopupMenuTracker::tMenuOrigins origins;
};

} // namespace

TEST_F(TrackerTree, EveryItemBecomesAnEntryAtItsPosition)
{
    struct tCase {
        std::string text;
        bool separator;
        bool disabled;
        int32_t state;
        bool subMenu;
    };
    const tCase expected[] = {
        {"Clear", false, false, 0, false}, {"", true, true, 0, false},  {"Off", false, true, 0, false},
        {"On", false, false, 1, false},    {"Fixed Components", false, false, 0, true},
        {"", true, true, 0, false},
    };
    ASSERT_EQ(shown->getEntryCount(), int32_t(std::size(expected)));
    for (int32_t i = 0; i < shown->getEntryCount(); ++i) {
        const PopupMenu::Entry& entry = *shown->getEntry(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(entry.text, expected[i].text);
        EXPECT_EQ(entry.isSeparator(), expected[i].separator);
        EXPECT_EQ(entry.disabled != 0, expected[i].disabled);
        EXPECT_EQ(entry.state, expected[i].state);
        EXPECT_EQ(entry.subMenu != nullptr, expected[i].subMenu);
    }
    const PopupMenu& sub = *shown->getEntry(4)->subMenu;
    ASSERT_EQ(sub.getEntryCount(), 2);
    EXPECT_EQ(sub.getEntry(1)->text, "Bass");
    EXPECT_EQ(sub.getEntry(1)->userData, 1001);
}

TEST_F(TrackerTree, OnlyEnabledCommandsGiveAMenuWord)
{
    const PopupMenu* sub = shown->getEntry(4)->subMenu;
    const PopupMenu stranger;
    struct tCase {
        const PopupMenu* menu;
        int32_t index;
        uint32_t word;
    };
    const tCase cases[] = {
        {shown, 0, MenuTracker::makeMenuWord(1000, 0)},
        {shown, 3, MenuTracker::makeMenuWord(1000, 3)},
        {sub, 1, MenuTracker::makeMenuWord(1001, 1)},
        {shown, 1, 0}, // separator
        {shown, 2, 0}, // disabled
        {shown, 4, 0}, // sub-menu item
        {shown, 5, 0}, // "-" command
        {shown, 6, 0}, // past the end
        {&stranger, 0, 0},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(PopupMenuTracker::getMenuWord(origins, c.menu, c.index), c.word) << c.index;
}

// The window of a tracked menu is as large as the cascade with its
// sub-menu open.
TEST_F(TrackerTree, TheCascadeExtentIsTheRoomOfTheOpenedCascade)
{
    shown->popup(Point(0, 0), &form, false, false);
    ASSERT_TRUE(moveTo(*shown, menuRowPoint(*shown, 4).x, menuRowPoint(*shown, 4).y));
    ASSERT_TRUE(shown->getEntry(4)->subMenu->isOpen());
    Rect area;
    shown->calculateCascadeArea(area);
    EXPECT_EQ(PopupMenuTracker::getCascadeExtent(*shown), Point(area.x2, area.y2));
}

// Sub-menus that name each other stop at the depth limit.
TEST_F(TrackerTree, MenusNamingEachOtherStopAtTheDepthLimit)
{
    QZ::UIA::HPopupMenu loop;
    loop.create(1100);
    loop.getHandle()->getItems().push_back({.text = "Again", .subMenuId = 1100});
    PopupMenu looped;
    origins.clear();
    PopupMenuTracker::fillMenu(looped, *loop.getHandle(), origins);
    EXPECT_EQ(origins.size(), size_t(PopupMenuTracker::kMaxMenuDepth + 1));
    loop.getHandle()->getItems().clear();
    loop.destroy(true);
}

}  // namespace PopupMenuTracker_test
