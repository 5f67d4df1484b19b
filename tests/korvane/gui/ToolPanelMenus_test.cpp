// The tool panels' "hide" entry: appended under the chosen sub-menu (or at
// the top level), and recognised when chosen.
#include "src/gui/Tools/ToolPanelMenus_GUI.h"
#include "xgl/src/Controls/PopupMenuControl_XGL.h"
#include "xgl/src/Detail/CommonMenuEntry_XGL.h"

#include <gtest/gtest.h>

namespace ToolPanelMenus_test {

using QZ::VANE::GUI::ToolPanelMenus;
using QZ::XGL::DETAIL::CommonMenuEntry;
using Path = QZ::XGL::DETAIL::tMenuIndexPath;

namespace {

// The framework's menu: a "View" sub-menu with three entries, then "Edit".
void fillFrameworkMenu(QZ::XGL::PopupMenuControl& menu)
{
    menu.appendEntry({}, new CommonMenuEntry("View"));
    for (const char* text : {"minimize", "normal", "expert custom mode"})
        menu.appendEntry({0}, new CommonMenuEntry(text));
    menu.appendEntry({}, new CommonMenuEntry("Edit"));
}

std::string textAt(const QZ::XGL::PopupMenuControl& menu, const Path& path)
{
    return static_cast<CommonMenuEntry*>(menu.getMenuEntry(path))->getText();
}

} // namespace

TEST(ToolPanelMenus, HideEndsTheViewSubMenuOrTheTopLevel)
{
    QZ::XGL::PopupMenuControl menu;
    fillFrameworkMenu(menu);
    ToolPanelMenus::appendHide(menu, {0});
    ASSERT_EQ(menu.getNumEntries({0}), 4);
    EXPECT_EQ(textAt(menu, {0, 3}), "hide");
    EXPECT_TRUE(ToolPanelMenus::isHide({0, 3}, menu));
    EXPECT_FALSE(ToolPanelMenus::isHide({0, 1}, menu));
    EXPECT_FALSE(ToolPanelMenus::isHide({0, 9}, menu));
    EXPECT_FALSE(ToolPanelMenus::isHide({}, menu));

    QZ::XGL::PopupMenuControl top;
    fillFrameworkMenu(top);
    ToolPanelMenus::appendHide(top, {});
    ASSERT_EQ(top.getNumEntries({}), 3);
    EXPECT_TRUE(ToolPanelMenus::isHide({2}, top));

    QZ::XGL::PopupMenuControl empty;
    ToolPanelMenus::appendHide(empty, {0}); // no sub-menu there: the top level
    ASSERT_EQ(empty.getNumEntries({}), 1);
    EXPECT_TRUE(ToolPanelMenus::isHide({0}, empty));
}

}  // namespace ToolPanelMenus_test
