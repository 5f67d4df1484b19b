/*
 * Exercises menus from two sides: through the calls on HMenu, HPopupMenu and HMenuBar, and through
 * the PlatformMenuItem records those calls fill in. Each test builds small menus under fixed ids,
 * changes them by position or by command id, and reads the result back. Menus stay registered
 * under their ids until they are destroyed, so the tests dispose of what they create. The
 * application menu switch and s_bIsTempPopUp are shared statics, and are switched off again before
 * the test that set them ends.
 */
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Events/FourCC_UIA.h"
#include "uia/src/Services/HMenuBar_UIA.h"
#include "uia/src/Services/HPopupMenu_UIA.h"
#include "uia/src/Services/Keys_UIA.h"
#include "uia/src/Services/PlatformMenu_UIA.h"

#include <gtest/gtest.h>

#include <string>

namespace HMenu_test {

using namespace QZ::UIA;
using DETAIL::PlatformMenu;
using DETAIL::PlatformMenuItem;

namespace {

// makeTitleString writes a length byte, then the characters, then a zero, which is why the buffer
// has two bytes more than the longest title. The result is built from the length byte, so the
// closing zero needs its own check.
std::string titleOf(const char* text)
{
    unsigned char out[HMenu::kMaxTitleLength + 2];
    HMenu::makeTitleString(text, out);
    EXPECT_EQ(out[out[0] + 1], 0); // a zero byte follows the characters
    return std::string(reinterpret_cast<char*>(out + 1), out[0]);
}

// The at() call throws for a position outside the menu, and a negative one becomes a huge size_t,
// so a wrong position fails the test. Read the item before changing the menu again.
const PlatformMenuItem& itemOf(const HMenu& menu, int position)
{
    return menu.getHandle()->getItems().at(size_t(position));
}

// A popup menu that disposes of its menus at the end of the scope.
struct ScopedPopup : HPopupMenu {
    explicit ScopedPopup(int id) { create(id); }
    // Runs on an early return from a failed ASSERT too, so the id is free for the tests that
    // follow.
    ~ScopedPopup() override { destroy(true); }
};

} // namespace

TEST(HMenu, TitlesDropAmpersandMarkers)
{
    EXPECT_EQ(titleOf("&Save"), "Save");
    EXPECT_EQ(titleOf("Salt && Pepper"), "Salt & Pepper");
    EXPECT_EQ(titleOf("&a&b"), "ab");
    // The first two ampersands make one literal "&"; the third is a marker before the x and is
    // dropped.
    EXPECT_EQ(titleOf("&&&x"), "&x");
    EXPECT_EQ(titleOf(""), "");
    // A title of 300 characters is cut to 239 and still gets its closing zero.
    EXPECT_EQ(titleOf(std::string(300, 'x').c_str()).size(), 239u);
}

TEST(HMenu, InsertingByPositionAndReadingItemsBack)
{
    ScopedPopup menu(500);
    EXPECT_EQ(menu.getMenuId(), 500);
    EXPECT_EQ(menu.insertCommandAt(-1, "&Second", 2, 0, 0), 0);
    // Inserting at 0 pushes "Second" to position 1, where its text is read back below.
    EXPECT_EQ(menu.insertCommandAt(0, "First", 1, HMenu::kDisabled | HMenu::kChecked, 0), 0);
    EXPECT_EQ(menu.insertSeparatorAt(-1), 2);
    EXPECT_EQ(menu.insertCommandAt(-1, "-", 4, 0, 0), 3); // reads as a separator too
    EXPECT_EQ(menu.getItemCount(), 4);
    // Three insertCommandAt calls were made, and the "-" one counts although position 3 reads as a
    // separator; what is left out is the insertSeparatorAt call.
    EXPECT_EQ(menu.getInsertedCount(), 3); // separators do not count

    std::string text;
    menu.getItemTextAt(1, text);
    EXPECT_EQ(text, "Second");
    EXPECT_EQ(menu.getCmdIdAt(0), 1);
    // A position past the end answers -1 instead of failing.
    EXPECT_EQ(menu.getCmdIdAt(9), -1);
    EXPECT_EQ(menu.getItemTypeAt(0), HMenu::eCommandItem);
    EXPECT_EQ(menu.getItemTypeAt(2), HMenu::eSeparatorItem);
    EXPECT_EQ(menu.getItemTypeAt(3), HMenu::eSeparatorItem);
    EXPECT_FALSE(menu.getItemEnabledAt(0));
    EXPECT_TRUE(menu.getItemCheckedAt(0));
    EXPECT_EQ(itemOf(menu, 0).mark, 0xA5);
    menu.enableItemAt(0, true);
    menu.checkItemAt(0, false);
    EXPECT_TRUE(menu.getItemEnabledAt(0));
    EXPECT_FALSE(menu.getItemCheckedAt(0));
    // insertCommandAt turned "&Second" into "Second"; this call does not strip the marker.
    menu.setItemTextAt(0, "&Kept");
    menu.getItemTextAt(0, text);
    EXPECT_EQ(text, "&Kept"); // set as given
    menu.destroyItemAt(3);
    EXPECT_EQ(menu.getItemCount(), 3);
}

TEST(HMenu, KeyEquivalentsFromLayerShortcuts)
{
    // The key tables must be filled before the shortcuts below can be turned into virtual keys.
    DETAIL::Keys::init();
    ScopedPopup menu(501);
    struct Case {
        uint32_t shortcut;
        // An item has either a character or a virtual key: 0 stands for no character and -1 for no
        // virtual key, and the last case ends with neither.
        char commandChar;
        int32_t virtualKey;
        // The platform item takes Command for granted: a shortcut with Command alone gives 0, and
        // one without it sets kMenuNoCommand.
        uint32_t modifiers;
    };
    const Case cases[] = {
        {'S' | eModCommand, 'S', -1, 0},
        {'S' | eModCommand | eModShift, 'S', -1, PlatformMenu::kMenuShift},
        {'S', 'S', -1, PlatformMenu::kMenuNoCommand},
        {'7' | eModControl | eModOption, '7', -1,
         PlatformMenu::kMenuNoCommand | PlatformMenu::kMenuControl | PlatformMenu::kMenuOption},
        {161 | eModCommand, 0, 122, 0}, // F1 as a virtual key
        {1, 0, 53, PlatformMenu::kMenuNoCommand}, // Escape
        {9 | eModCommand, 0, -1, 0}, // a code without a key
    };
    for (const Case& c : cases) {
        // All cases use command id 1, so the returned position, not the id, finds the new item.
        const int position = menu.insertCommandAt(-1, "item", 1, 0, c.shortcut);
        const PlatformMenuItem& item = itemOf(menu, position);
        EXPECT_EQ(item.commandChar, c.commandChar) << std::hex << c.shortcut;
        EXPECT_EQ(item.virtualKey, c.virtualKey) << std::hex << c.shortcut;
        EXPECT_EQ(item.keyModifiers, c.modifiers) << std::hex << c.shortcut;
    }
}

TEST(HMenu, QuitIsNeverInsertedAndTheApplicationMenuTakesAbout)
{
    ScopedPopup menu(502);
    // The wanted position comes back although nothing was inserted, so a returned position alone
    // does not prove that an item exists.
    EXPECT_EQ(menu.insertCommandAt(4, "Quit", int(fourCC("quit")), 0, 'Q' | eModCommand), 4);
    EXPECT_EQ(menu.getItemCount(), 0);
    // With the switch on, both commands stay out of the menu they were meant for, and "abou" turns
    // up at position 0 of the application menu.
    HMenu::setUseAppMenuBar(true);
    menu.insertCommandAt(-1, "About Korvane", int(fourCC("abou")), 0, 0);
    menu.insertCommandAt(-1, "Preferences", int(fourCC("pref")), 0, 0);
    EXPECT_EQ(menu.getItemCount(), 0);
    HMenu appMenu = HMenuBar::getApplicationMenu();
    EXPECT_EQ(appMenu.getCmdIdAt(0), int(fourCC("abou")));
    EXPECT_EQ(appMenu.getHandle()->getTitle(), "\xF0");
    HMenu::setUseAppMenuBar(false);
    // No ScopedPopup holds this menu, so it needs its own destroy.
    appMenu.destroy(true);
}

TEST(HMenu, CommandIdsAreFoundInSubMenusAndChangedThere)
{
    ScopedPopup top(510);
    HPopupMenu sub; // disposed with its parent
    sub.create(511);
    sub.insertCommandAt(-1, "Deep", 77, 0, 0);
    top.insertCommandAt(-1, "Shallow", 5, 0, 0);
    // The submenu is attached, not copied: both sides give the same handle, so later changes
    // through top show in sub.
    top.insertSubMenuAt(-1, "&More", sub);
    EXPECT_EQ(top.getItemTypeAt(1), HMenu::eSubMenuItem);
    EXPECT_EQ(top.getHSubMenuAt(1).getHandle(), sub.getHandle());
    std::string text;
    top.getItemTextAt(1, text);
    EXPECT_EQ(text, "More");

    HMenu holder;
    int position = -1;
    // The search goes down into submenus and hands back the menu that holds the item, with the
    // position counted in that menu: sub and 0 here, not top and 1.
    ASSERT_TRUE(top.findItemId(77, holder, position));
    EXPECT_EQ(holder.getHandle(), sub.getHandle());
    EXPECT_EQ(position, 0);
    EXPECT_EQ(top.findItemPosId(77), -1); // not in the menu itself
    EXPECT_EQ(top.findItemPosId(5), 0);
    EXPECT_TRUE(top.checkItemId(77, true));
    EXPECT_TRUE(top.getItemCheckedId(77));
    EXPECT_TRUE(top.enableItemId(77, false));
    EXPECT_FALSE(top.getItemEnabledId(77));
    EXPECT_TRUE(top.setItemTextID(77, "Deeper"));
    top.getItemTextID(77, text);
    EXPECT_EQ(text, "Deeper");
    EXPECT_FALSE(top.enableItemId(404, true));
    EXPECT_FALSE(top.getItemEnabledId(404));
    // A failed lookup must leave the caller's string as it was.
    text = "same";
    top.getItemTextID(404, text);
    EXPECT_EQ(text, "same");

    // A command update acts on the item through the menu it names.
    CommandUpdateEventData update(77, &top);
    update.enableItem(true);
    update.checkItem(false);
    update.setItemText("Updated");
    EXPECT_TRUE(sub.getItemEnabledAt(0));
    EXPECT_FALSE(sub.getItemCheckedAt(0));
    sub.getItemTextAt(0, text);
    EXPECT_EQ(text, "Updated");

    EXPECT_TRUE(top.destroyItemId(77));
    EXPECT_EQ(sub.getItemCount(), 0);
}

TEST(HMenu, DestroyDisposesOfSubMenusToo)
{
    auto* top = new HPopupMenu;
    top->create(520);
    HPopupMenu sub;
    sub.create(521);
    top->insertSubMenuAt(-1, "Sub", sub);
    EXPECT_NE(PlatformMenu::find(521), nullptr);
    // sub gets no destroy call of its own; it is disposed of through its parent, which is why id
    // 521 is gone as well.
    top->destroy(true);
    EXPECT_EQ(top->getHandle(), nullptr);
    EXPECT_EQ(PlatformMenu::find(521), nullptr);
    delete top;
}

TEST(HMenuBar, EmptyMenusStayOffTheBarAndTheBarIsSearchedWhole)
{
    HMenuBar bar;
    EXPECT_EQ(bar.create(), 0);
    EXPECT_TRUE(bar.isMenuBar());
    HPopupMenu empty, edit;
    empty.create(530);
    edit.create(531);
    edit.insertCommandAt(-1, "Copy", int(fourCC("copy")), 0, 'C' | eModCommand);
    // A menu without items is not put on the bar, so a menu has to be filled before it is
    // inserted, as edit is.
    bar.insertSubMenuAt(-1, "Empty", empty);
    bar.insertSubMenuAt(-1, "&Edit", edit);
    EXPECT_EQ(bar.getItemCount(), 1);
    EXPECT_EQ(edit.getHandle()->getTitle(), "Edit");
    EXPECT_EQ(bar.getInsertedCount(), 0);
    EXPECT_TRUE(bar.enableItemId(int(fourCC("copy")), false));
    EXPECT_FALSE(edit.getItemEnabledAt(0));
    // enableItemId above reached into the Edit menu, while findItemPosId looks only at the bar's
    // own items.
    EXPECT_EQ(bar.findItemPosId(int(fourCC("copy"))), -1);
    bar.destroy(true);
    EXPECT_EQ(PlatformMenu::getMenuBar().getItems().size(), 0u);
    edit.destroy(true);
    // This menu never got onto the bar, so destroying the bar could not reach it.
    empty.destroy(true);
}

TEST(HPopupMenu, TakenIdsAreReplacedOutsideATemporaryPopup)
{
    ScopedPopup first(1000);
    // The search for a free id starts after this value, so 2 is the first one tried.
    HPopupMenu::s_iLastMenuID = 1;
    {
        ScopedPopup second(1000); // taken: the next free one after the last
        EXPECT_EQ(second.getMenuId(), 2);
        EXPECT_EQ(HPopupMenu::s_iLastMenuID, 2);
    }
    HPopupMenu::s_bIsTempPopUp = true;
    {
        ScopedPopup inside(1000);
        EXPECT_EQ(inside.getMenuId(), 1000); // used as it is
    }
    HPopupMenu::s_bIsTempPopUp = false;
    // With the last id already at the upper limit the search has nothing left to try, and the menu
    // gets 1000 although first still has it.
    HPopupMenu::s_iLastMenuID = HPopupMenu::kLastMenuId;
    {
        ScopedPopup none(1000); // nothing free up to 15999: the wanted one
        EXPECT_EQ(none.getMenuId(), 1000);
    }
    // Moves the search back from the limit, so that menus made later can find free ids again.
    HPopupMenu::s_iLastMenuID = 1;
    HPopupMenu::setSelectedCmdID(12);
    HPopupMenu::setSelectedMenuWord(0x03E80002);
    EXPECT_EQ(HPopupMenu::getSelectedCmdID(), 12);
    EXPECT_EQ(HPopupMenu::getSelectedMenuWord(), 0x03E80002);
    EXPECT_TRUE(HMenu::globalInit());
    EXPECT_TRUE(HMenu::s_bInit);
    HMenu::globalDeinit();
    EXPECT_FALSE(HMenu::s_bInit);
}

}  // namespace HMenu_test
