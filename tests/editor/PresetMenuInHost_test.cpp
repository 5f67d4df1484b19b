// A panel's preset menu ("v") in a host under Xvfb: korvane-uihost opens
// the rack with a Param EQ (no preset of the type stored) and its script
// opens the menu and picks "save as...". The screenshots are kept as
// <build>/screenshots/preset-menu-in-host-*.png.
#include "editor/PngFile.h"
#include "editor/ToolStateTtl.h"
#include "editor/UiHostRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace PresetMenuInHost_test {

namespace fs = std::filesystem;
using editor_test::at;
using editor_test::buildFolder;
using editor_test::Png;

namespace {

// The Param EQ's preset menu button and name field in the tool state
// "param-eq", and in the opened menu the "save as..." line (the third,
// below "no presets stored" and the separator).
const std::string kMenuButton = "600,551";
const std::string kSaveAs = "618,602";
constexpr int kFieldLeft = 486, kFieldTop = 544, kFieldRight = 589, kFieldBottom = 559;
// Below the button, where the menu opens.
constexpr int kMenuLeft = 590, kMenuTop = 560, kMenuRight = 700, kMenuBottom = 630;

fs::path shot(const std::string& name) { return editor_test::freshScreenshot("preset-menu-in-host-" + name); }

Png readShot(const fs::path& path)
{
    Png png;
    if (!editor_test::readPng(path, png))
        ADD_FAILURE() << "no screenshot " << path;
    return png;
}

// The rows of the menu's place that differ between two shots.
int changedRows(const Png& a, const Png& b)
{
    int rows = 0;
    for (int y = kMenuTop; y < kMenuBottom && y < a.height && y < b.height; ++y)
        rows += a.area(kMenuLeft, y, kMenuRight, y + 1) != b.area(kMenuLeft, y, kMenuRight, y + 1) ? 1 : 0;
    return rows;
}

class PresetMenuInHost : public editor_test::UiHostTest {};

} // namespace

// With nothing stored the menu still opens as a menu (several lines: it
// says nothing is stored and offers "save as..."); "save as..." puts a
// proposed name into the field, ready for typing, and Escape gives the
// field back.
TEST_F(PresetMenuInHost, TheMenuOffersToSaveUnderANameWithNothingStored)
{
    const fs::path state =
        editor_test::toolStateTtl(buildFolder() / "tools" / "tool-states" / "korvane-tool-state", "param-eq");
    ASSERT_FALSE(state.empty());
    const fs::path closed = shot("closed"), open = shot("open"), naming = shot("naming"), escaped = shot("escaped");
    const editor_test::HostLog log = editor_test::runUiHost(
        {at(1.0, "shot:" + closed.string()), at(1.2, "click:" + kMenuButton), at(1.7, "shot:" + open.string()),
         at(1.9, "click:" + kSaveAs), at(2.4, "shot:" + naming.string()), at(2.6, "key:Escape"),
         at(3.0, "shot:" + escaped.string())},
        3.2, "--state '" + state.string() + "'");
    ASSERT_EQ(log.status, 0);
    const Png before = readShot(closed), menu = readShot(open), named = readShot(naming), back = readShot(escaped);
    ASSERT_GE(before.height, kMenuBottom);
    EXPECT_GE(changedRows(before, menu), 40) << "the menu is more than an empty strip";
    const auto field = [](const Png& png) { return png.area(kFieldLeft, kFieldTop, kFieldRight, kFieldBottom); };
    EXPECT_NE(field(named), field(before)) << "save as... proposes a name in the field";
    EXPECT_LT(changedRows(before, named), 5) << "the menu closed";
    EXPECT_EQ(field(back), field(before)) << "Escape gives the field back";
    EXPECT_TRUE(log.all("write").empty());
}

} // namespace PresetMenuInHost_test
