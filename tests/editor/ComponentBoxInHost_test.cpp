// The component box in a host under Xvfb: korvane-uihost opens the left
// frame's "Parts" page and clicks every category tab, in the window the
// editor takes by default and in the tallest one (the preference
// "WindowHeight" at 100 %). The box spreads its icons over the columns its
// pane holds, whatever the pane's height, and the build's own box shots
// (korvane-component-box-shots) drawn for the same window height show
// exactly what the host shows. The screenshots stay in
// <build>/screenshots/component-box-in-host-*.png.
#include "editor/PngFile.h"
#include "editor/SkinRect.h"
#include "editor/UiHostRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace ComponentBoxInHost_test {

namespace fs = std::filesystem;
using editor_test::at;
using editor_test::buildFolder;
using editor_test::Png;

namespace {

// The left frame's "Parts" button; the page it shows (form 41) sits below
// the large title bar (form 249) and the left frame's menu (form 240) and
// reaches the window's bottom. On it: the tabs (control 4, form 433) and
// the box (control 3).
constexpr const char* kParts = "79,37";
constexpr unsigned kPageForm = 41, kTabsControl = 4, kBoxControl = 3;
constexpr unsigned kTitleBarForm = 249, kLeftMenuForm = 240, kTabsForm = 433;
constexpr uint32_t kBoxBackground = 0x141517u;
constexpr int kCell = 57; // an icon and the pixel between icons

// A category tab, its file name and how many icon columns the box shows:
// as many as its pane holds (three), the four delays and reverbs two of two.
struct Tab {
    unsigned id;
    const char* name;
    int columns;
};
const Tab kTabs[] = {{3, "amps", 3}, {4, "distortion", 3}, {8, "mod", 3},   {5, "eq", 3},
                     {7, "vol", 3},  {6, "reverb", 2},     {9, "tools", 3}, {10, "modifiers", 3}};

int pageTop() { return editor_test::skinRect(kTitleBarForm, 0).height() + editor_test::skinRect(kLeftMenuForm, 0).height(); }

// Where the pointer rests after a click on a tab: on the rack, off the page.
constexpr const char* kRest = "move:900,420";

std::string tabCentre(const Tab& tab)
{
    const editor_test::SkinRect tabs = editor_test::skinRect(kPageForm, kTabsControl);
    const editor_test::SkinRect r = editor_test::skinRect(kTabsForm, tab.id);
    return std::to_string(tabs.x1 + r.centreX()) + "," + std::to_string(pageTop() + tabs.y1 + r.centreY());
}

fs::path shot(const std::string& window, const Tab& tab)
{
    return buildFolder() / "screenshots" / ("component-box-in-host-" + window + "-" + tab.name + ".png");
}

// The page's pixels in a host screenshot: (0, pageTop) to the window's
// bottom, the page's width; empty when the shot is missing or smaller.
Png pageOf(const fs::path& path)
{
    Png png, page;
    const int width = editor_test::skinRect(kPageForm, 0).width();
    if (!editor_test::readPng(path, png) || png.width < width || png.height <= pageTop())
        return page;
    page.width = width;
    page.height = png.height - pageTop();
    page.pixels = png.area(0, pageTop(), width, png.height);
    return page;
}

// How many of the pane's columns of cells show an icon in the box's top
// row (the box fills its columns from the top).
int iconColumns(const Png& page)
{
    const editor_test::SkinRect box = editor_test::skinRect(kPageForm, kBoxControl);
    int columns = 0;
    for (int column = 0; box.x1 + 1 + kCell * (column + 1) <= box.x2; ++column) {
        bool icon = false;
        for (int y = box.y1 + 1; y < box.y1 + kCell && y < page.height; ++y)
            for (int x = box.x1 + 1 + kCell * column; x < box.x1 + kCell * (column + 1); ++x)
                icon = icon || page.at(x, y) != kBoxBackground;
        columns += icon ? 1 : 0;
    }
    return columns;
}

// One host run in a window of the given height preference (-1: the
// default): every tab clicked and shot with the pointer away; the window's
// height from the host's log, 0 when the run fails.
int runTabs(const std::string& window, int heightChoice)
{
    const fs::path config = fs::temp_directory_path() / ("component-box-in-host-" + window + "-" + std::to_string(::getpid()));
    fs::remove_all(config);
    fs::create_directories(config / "com.quazar.Korvane2");
    if (heightChoice >= 0)
        std::ofstream(config / "com.quazar.Korvane2" / "preferences.txt") << "i\tWindowHeight\t" << heightChoice << "\n";
    const korvane_test::ScopedEnv preferences{"XDG_CONFIG_HOME", config.string()};
    std::vector<std::string> script = {at(0.2, std::string("click:") + kParts)};
    double t = 0.6;
    fs::create_directories(buildFolder() / "screenshots");
    for (const Tab& tab : kTabs) {
        fs::remove(shot(window, tab));
        script.push_back(at(t, "click:" + tabCentre(tab)));
        script.push_back(at(t + 0.1, kRest));
        script.push_back(at(t + 0.25, "shot:" + shot(window, tab).string()));
        t += 0.35;
    }
    const editor_test::HostLog log = editor_test::runUiHost(script, t + 0.3);
    const std::vector<const editor_test::HostLine*> sizes = log.all("size");
    return log.status == 0 && !sizes.empty() ? int(sizes.back()->value) : 0;
}

struct Window {
    const char* name;
    int heightChoice;
};

void PrintTo(const Window& window, std::ostream* out) { *out << window.name; }

class ComponentBoxInHost : public editor_test::UiHostTest, public ::testing::WithParamInterface<Window> {};

} // namespace

// In the window the editor opens in and in the tallest: every tab shows its
// icons across the pane's columns, and the box shots drawn for that
// window's height hold the same pixels as the host's page.
TEST_P(ComponentBoxInHost, TheBoxUsesItsPaneAndItsShotsShowWhatTheHostShows)
{
    const Window& window = GetParam();
    ASSERT_TRUE(editor_test::skinRect(kPageForm, kBoxControl).valid());
    const int height = runTabs(window.name, window.heightChoice);
    ASSERT_GT(height, pageTop());

    const fs::path shots = fs::temp_directory_path() / ("component-box-shots-" + std::string(window.name) + "-" +
                                                        std::to_string(::getpid()));
    fs::remove_all(shots);
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 '" +
                                (buildFolder() / "tools" / "component-box-shots" / "korvane-component-box-shots").string() +
                                "' '" + shots.string() + "' '" +
                                (buildFolder() / "lv2" / "korvane.lv2" / "Resources" / "Korvane.zrc").string() + "' '" +
                                (buildFolder() / "lv2" / "korvane.lv2").string() + "' " + std::to_string(height) +
                                " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    for (const Tab& tab : kTabs) {
        SCOPED_TRACE(tab.name);
        const Png host = pageOf(shot(window.name, tab));
        ASSERT_EQ(host.height, height - pageTop());
        EXPECT_EQ(iconColumns(host), tab.columns) << "icon columns in the host";
        Png drawn;
        ASSERT_TRUE(editor_test::readPng(shots / ("rack-box-" + std::string(tab.name) + ".png"), drawn));
        ASSERT_EQ(drawn.width, host.width);
        ASSERT_EQ(drawn.height, host.height);
        EXPECT_TRUE(drawn.pixels == host.pixels) << "the box shot shows what the host shows, tabs included";
    }
}

namespace {

// The tab bar's pixels in a host screenshot; empty when the shot is missing.
std::vector<uint32_t> tabsOf(const fs::path& path)
{
    Png png;
    const editor_test::SkinRect tabs = editor_test::skinRect(kPageForm, kTabsControl);
    if (!editor_test::readPng(path, png) || png.height < pageTop() + tabs.y2)
        return {};
    return png.area(tabs.x1, pageTop() + tabs.y1, tabs.x2, pageTop() + tabs.y2);
}

fs::path tabsShot(const std::string& name) { return buildFolder() / "screenshots" / ("component-box-tabs-" + name + ".png"); }

class ComponentBoxTabs : public editor_test::UiHostTest {};

} // namespace

// A tab shows its hover look while the pointer is over it and drops it when
// the pointer leaves for the rack, whether the tab was only passed over or
// clicked: the tab bar then looks as it did before.
TEST_F(ComponentBoxTabs, ATabDropsItsHoverLookWhenThePointerLeaves)
{
    const Tab& amps = kTabs[0];
    const Tab& eq = kTabs[3];
    const char* names[] = {"before", "hovered", "passed", "clicked-away", "clicked-back", "pressed-away", "quick-back"};
    fs::create_directories(buildFolder() / "screenshots");
    for (const char* name : names)
        fs::remove(tabsShot(name));
    const editor_test::HostLog log = editor_test::runUiHost(
        {at(0.2, std::string("click:") + kParts), at(0.5, kRest), at(0.7, "shot:" + tabsShot("before").string()),
         at(0.9, "move:" + tabCentre(eq)), at(1.1, "shot:" + tabsShot("hovered").string()), at(1.3, kRest),
         at(1.5, "shot:" + tabsShot("passed").string()), at(1.7, "click:" + tabCentre(eq)), at(2.0, kRest),
         at(2.2, "shot:" + tabsShot("clicked-away").string()), at(2.4, "click:" + tabCentre(amps)), at(2.7, kRest),
         at(2.9, "shot:" + tabsShot("clicked-back").string()), at(3.1, "press:" + tabCentre(eq)),
         at(3.3, kRest), at(3.4, "release:900,420"), at(3.6, "shot:" + tabsShot("pressed-away").string()),
         at(3.8, "click:" + tabCentre(amps)), at(3.9, kRest), at(4.1, "shot:" + tabsShot("quick-back").string())},
        4.3);
    ASSERT_EQ(log.status, 0);
    const std::vector<uint32_t> before = tabsOf(tabsShot("before"));
    ASSERT_FALSE(before.empty());
    EXPECT_NE(tabsOf(tabsShot("hovered")), before) << "the tab under the pointer shows it";
    EXPECT_EQ(tabsOf(tabsShot("passed")), before) << "passed over";
    EXPECT_NE(tabsOf(tabsShot("clicked-away")), before) << "another tab is on";
    EXPECT_EQ(tabsOf(tabsShot("clicked-back")), before) << "clicked, then left";
    EXPECT_EQ(tabsOf(tabsShot("pressed-away")), tabsOf(tabsShot("clicked-away"))) << "pressed, released away";
    EXPECT_EQ(tabsOf(tabsShot("quick-back")), before) << "left as the button came up";
}

INSTANTIATE_TEST_SUITE_P(Windows, ComponentBoxInHost,
                         ::testing::Values(Window{"default", -1}, Window{"tallest", 2}),
                         [](const ::testing::TestParamInfo<Window>& info) { return std::string(info.param.name); });

} // namespace ComponentBoxInHost_test
