// Where the editor's form manager puts its forms: the worked layout, the
// height rules, the window without rack or left frame (the stand-alone
// window shrinks to what is shown; inside a host the window keeps its size
// and the bars their place), the foot-controller panel and full screen.
#include "EditorTestKit.h"

#include "src/Products/Korvane/TargetInfo_DB.h"

namespace EditorArrangement_test {

using namespace editor_test;
using QZ::VANE::DB::TargetInfo;

namespace {

// The editor in the stand-alone program for the test's time.
struct StandaloneEditorLayout : EditorLayout {
    // The base fixture is constructed first, so the manager already exists when the flag is
    // switched on. The flag is static and outlives the fixture, so the destructor has to switch it
    // off again or later tests would run as stand-alone.
    StandaloneEditorLayout() { TargetInfo::setStandalone(true); }
    ~StandaloneEditorLayout() override { TargetInfo::setStandalone(false); }
};

} // namespace

// The rectangles are left, top, right, bottom. The left column is 200 wide and the tool bar 600,
// which gives the window width of 800. Downwards on the right, the title bar takes 30 and the tool
// bar 100, so the rack starts at 130.
TEST_F(EditorLayout, DefaultLayoutStacksTitleMenuPageToolBarAndRack)
{
    EXPECT_EQ(place(manager->getTitleBarLarge()), Rect(0, 0, 800, 30));
    EXPECT_EQ(place(manager->getLeftFrameMenu()), Rect(0, 30, 200, 70));
    EXPECT_EQ(place(manager->getPresetManager()), Rect(0, 70, 200, 600));
    EXPECT_EQ(place(manager->getToolBar()), Rect(200, 30, 800, 130));
    EXPECT_EQ(place(manager->getRack()), Rect(200, 130, 800, 600));
    EXPECT_EQ(manager->getSize(), Point(800, 600));
    EXPECT_TRUE(manager->getTitleBarLarge()->isVisible());
    EXPECT_FALSE(manager->getTitleBarSmall()->isVisible());
    EXPECT_FALSE(manager->getComponentBoxForm()->isVisible());
    EXPECT_FALSE(manager->getPreferencesForm()->isVisible());
    EXPECT_FALSE(manager->getLeftSideFill()->isVisible());
}

TEST_F(StandaloneEditorLayout, HeightFollowsUserHeightWithPageMinimum)
{
    struct Case {
        int32_t user;
        bool footPanel;
        int32_t height;
    };
    // The two numbers are the panel heights: 90 for stompdesk, which is the one shown in this
    // test, and 120 for the other.
    manager->addPanels(90, 120);
    // Without the panel the least height is 400, so a wish of 300 is raised to 400 and 700 stays.
    // The panel adds its 90 below the page: 300 is raised to 490, while 650 is already above that
    // and stays.
    for (const Case& c : {Case{300, false, 400}, Case{700, false, 700}, Case{300, true, 490}, Case{650, true, 650}}) {
        SCOPED_TRACE(testing::Message() << "user " << c.user << " panel " << c.footPanel);
        // One manager serves all the cases and the call is a toggle, so it may run only when the
        // state differs from the wanted one.
        if (manager->getStompdeskVisibility() != c.footPanel)
            manager->switchStompdeskVisibility();
        manager->setUserSize(Point(50, c.user));
        EXPECT_EQ(manager->getSize().y, c.height);
        EXPECT_EQ(place(manager->getRack()).y2, c.height);
        if (c.footPanel) {
            EXPECT_EQ(place(manager->stompdesk), Rect(0, c.height - 90, 180, c.height));
            // The page gives up the panel's height at its lower end, while the rack beside it
            // still reaches the bottom of the window.
            EXPECT_EQ(place(manager->getPresetManager()).y2, c.height - 90);
        } else {
            EXPECT_EQ(place(manager->getPresetManager()).y2, c.height);
        }
    }
}

TEST_F(StandaloneEditorLayout, WithoutRackOnlySmallTitleBarAndToolBarRemain)
{
    // Hiding the rack takes the left column with it, although the left frame itself was not
    // switched off.
    manager->switchRackVisibility();
    EXPECT_FALSE(manager->getRack()->isVisible());
    EXPECT_FALSE(manager->getPresetManager()->isVisible());
    EXPECT_FALSE(manager->getLeftFrameMenu()->isVisible());
    EXPECT_FALSE(manager->getTitleBarLarge()->isVisible());
    // The small title bar is as wide as the tool bar, 600, and both move to the left edge. The
    // window closes around them: 30 + 100 = 130 high.
    EXPECT_EQ(place(manager->getTitleBarSmall()), Rect(0, 0, 600, 30));
    EXPECT_EQ(place(manager->getToolBar()), Rect(0, 30, 600, 130));
    manager->setUserSize(Point(50, 900)); // ignored without the rack
    EXPECT_EQ(manager->getSize(), Point(600, 130));
}

TEST_F(StandaloneEditorLayout, WithoutLeftFrameTheSmallTitleBarSpansTheToolBar)
{
    manager->switchLeftFrameVisibility();
    // The wished height of 200 lies below the minimum and is raised to 500. The wished width of 50
    // has no effect; the width is that of the tool bar.
    manager->setUserSize(Point(50, 200));
    EXPECT_FALSE(manager->getLeftFrameVisibility());
    EXPECT_EQ(place(manager->getTitleBarSmall()), Rect(0, 0, 600, 30));
    EXPECT_EQ(place(manager->getToolBar()), Rect(0, 30, 600, 130));
    EXPECT_EQ(manager->getSize(), Point(600, 500)); // tool bar + 400
    EXPECT_EQ(place(manager->getRack()), Rect(0, 130, 600, 500));
}

// Inside a host, hiding the left frame or the rack leaves every bar where it
// was and the window at its size; a plain fill covers what went.
TEST_F(EditorLayout, InAHostHidingTheLeftFrameOrTheRackKeepsTheBarsAndTheSize)
{
    struct Case {
        const char* name;
        // A pointer to the toggle under test. The same call hides the part and, made a second
        // time, shows it again.
        void (TestFormManager::*hide)();
        bool rack;
        Rect leftFill;
        // An empty rectangle means that the right fill must stay hidden, as it does while the rack
        // is shown.
        Rect rackFill;
    };
    const Rect toolBar(200, 30, 800, 130);
    // The left fill is the same in both rows, because hiding the rack also empties the left
    // column. It covers the column from below the title bar to the bottom, 30 to 600. The right
    // fill covers just the rack's place under the tool bar.
    const Case cases[] = {
        {"left frame", &TestFormManager::switchLeftFrameVisibility, true, Rect(0, 30, 200, 600), Rect()},
        {"rack", &TestFormManager::switchRackVisibility, false, Rect(0, 30, 200, 600), Rect(200, 130, 800, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh manager for each row, so a toggle that failed to restore the layout cannot
        // disturb the next row.
        manager = makeManager();
        (manager.get()->*c.hide)();
        EXPECT_EQ(manager->getSize(), Point(800, 600));
        EXPECT_EQ(place(manager->getToolBar()), toolBar);
        EXPECT_TRUE(manager->getTitleBarLarge()->isVisible());
        EXPECT_FALSE(manager->getTitleBarSmall()->isVisible());
        EXPECT_EQ(place(manager->getTitleBarLarge()), Rect(0, 0, 800, 30));
        EXPECT_FALSE(manager->getLeftFrameMenu()->isVisible());
        EXPECT_FALSE(manager->getPresetManager()->isVisible());
        EXPECT_EQ(manager->getRack()->isVisible(), c.rack);
        if (c.rack) {
            EXPECT_EQ(place(manager->getRack()), Rect(200, 130, 800, 600));
        }
        EXPECT_EQ(place(manager->getLeftSideFill()), c.leftFill);
        EXPECT_TRUE(manager->getLeftSideFill()->isVisible());
        EXPECT_EQ(manager->getRightSideFill()->isVisible(), !c.rackFill.isEmpty());
        if (!c.rackFill.isEmpty()) {
            EXPECT_EQ(place(manager->getRightSideFill()), c.rackFill);
        }
        // Shown again, everything is back where it was.
        (manager.get()->*c.hide)();
        EXPECT_EQ(place(manager->getToolBar()), toolBar);
        EXPECT_EQ(place(manager->getPresetManager()), Rect(0, 70, 200, 600));
        EXPECT_EQ(place(manager->getRack()), Rect(200, 130, 800, 600));
        EXPECT_FALSE(manager->getLeftSideFill()->isVisible());
        EXPECT_FALSE(manager->getRightSideFill()->isVisible());
    }
}

// Inside a host the window is never lower than the bars over the rack's
// least height, whatever is shown, and follows the user's height above it.
TEST_F(EditorLayout, InAHostTheHeightAlwaysShowsTheRack)
{
    struct Case {
        int32_t user;
        bool leftFrame;
        bool rack;
        int32_t height;
    };
    // The least height is 500 in all four combinations of left frame and rack, so the first four
    // rows raise 200 to 500. The last two lie above it and are kept as they are.
    for (const Case& c : {Case{200, true, true, 500}, Case{200, false, true, 500}, Case{200, true, false, 500},
                          Case{200, false, false, 500}, Case{900, true, false, 900}, Case{700, false, true, 700}}) {
        SCOPED_TRACE(testing::Message() << "user " << c.user << " left frame " << c.leftFrame << " rack " << c.rack);
        manager = makeManager();
        if (!c.leftFrame)
            manager->switchLeftFrameVisibility();
        if (!c.rack)
            manager->switchRackVisibility();
        manager->setUserSize(Point(50, c.user));
        // The width stays 800 although the user size asks for 50.
        EXPECT_EQ(manager->getSize(), Point(800, c.height));
        EXPECT_EQ(place(manager->getToolBar()), Rect(200, 30, 800, 130));
    }
}

TEST_F(EditorLayout, FootPanelWithOnePanelMissingIsNotShown)
{
    // With one of the two panels missing, the switch must neither show the panel that is there nor
    // reserve room for it: the page still ends at 600.
    manager->addOnePanel();
    manager->switchStompdeskVisibility();
    EXPECT_FALSE(manager->stompdesk->isVisible());
    EXPECT_EQ(place(manager->getPresetManager()).y2, 600);
}

TEST_F(EditorLayout, ChosenFootPanelFollowsThePreference)
{
    manager->addPanels(90, 120);
    // Set before the switch, so that the value is in place when the panel is chosen. With 0 the
    // choice falls on zovuruzi, the panel of height 120, whose top is therefore 600 - 120 = 480.
    Registry::set("Stompdesk2", 0, Registry::eSetApplication);
    manager->switchStompdeskVisibility();
    EXPECT_EQ(manager->getStompdeskForm(), manager->zovuruzi);
    EXPECT_TRUE(manager->zovuruzi->isVisible());
    EXPECT_FALSE(manager->stompdesk->isVisible());
    EXPECT_EQ(place(manager->zovuruzi), Rect(0, 480, 190, 600));
}

TEST_F(EditorLayout, FullScreenCentresTheContentBetweenSideFills)
{
    manager->switchRackVisibility(); // even a hidden rack shows in full screen
    // The flag is a plain field, so setting it moves nothing; the doLayout call below puts it and
    // the client size into effect.
    manager->fullScreen = true;
    manager->setMaxClientSize(1201, 900);
    manager->doLayout(nullptr);
    const int32_t margin = (1201 - 800) / 2; // 200, rounded toward zero
    EXPECT_EQ(place(manager->getTitleBarLarge()), Rect(margin, 0, margin + 800, 30));
    EXPECT_EQ(place(manager->getRack()), Rect(margin + 200, 130, margin + 800, 900));
    EXPECT_EQ(place(manager->getLeftSideFill()), Rect(0, 0, margin, 900));
    // Both fills get the same rounded margin, so the right one runs from 1000 to 1200 in a client
    // area 1201 wide.
    EXPECT_EQ(place(manager->getRightSideFill()), Rect(margin + 800, 0, 2 * margin + 800, 900));
    EXPECT_TRUE(manager->getLeftSideFill()->isVisible());
    EXPECT_TRUE(manager->getRightSideFill()->isVisible());
}

}  // namespace EditorArrangement_test
