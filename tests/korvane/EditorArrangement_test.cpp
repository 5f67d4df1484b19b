// Where the editor's form manager puts its forms: the worked layout, the
// height rules, the window without rack or left frame, the foot-controller
// panel and full screen.
#include "EditorTestKit.h"

namespace EditorArrangement_test {

using namespace editor_test;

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

TEST_F(EditorLayout, HeightFollowsUserHeightWithPageMinimum)
{
    struct Case {
        int32_t user;
        bool footPanel;
        int32_t height;
    };
    manager->addPanels(90, 120);
    for (const Case& c : {Case{300, false, 400}, Case{700, false, 700}, Case{300, true, 490}, Case{650, true, 650}}) {
        SCOPED_TRACE(testing::Message() << "user " << c.user << " panel " << c.footPanel);
        if (manager->getStompdeskVisibility() != c.footPanel)
            manager->switchStompdeskVisibility();
        manager->setUserSize(Point(50, c.user));
        EXPECT_EQ(manager->getSize().y, c.height);
        EXPECT_EQ(place(manager->getRack()).y2, c.height);
        if (c.footPanel) {
            EXPECT_EQ(place(manager->stompdesk), Rect(0, c.height - 90, 180, c.height));
            EXPECT_EQ(place(manager->getPresetManager()).y2, c.height - 90);
        } else {
            EXPECT_EQ(place(manager->getPresetManager()).y2, c.height);
        }
    }
}

TEST_F(EditorLayout, WithoutRackOnlySmallTitleBarAndToolBarRemain)
{
    manager->switchRackVisibility();
    EXPECT_FALSE(manager->getRack()->isVisible());
    EXPECT_FALSE(manager->getPresetManager()->isVisible());
    EXPECT_FALSE(manager->getLeftFrameMenu()->isVisible());
    EXPECT_FALSE(manager->getTitleBarLarge()->isVisible());
    EXPECT_EQ(place(manager->getTitleBarSmall()), Rect(0, 0, 600, 30));
    EXPECT_EQ(place(manager->getToolBar()), Rect(0, 30, 600, 130));
    manager->setUserSize(Point(50, 900)); // ignored without the rack
    EXPECT_EQ(manager->getSize(), Point(600, 130));
}

TEST_F(EditorLayout, WithoutLeftFrameTheSmallTitleBarSpansTheToolBar)
{
    manager->switchLeftFrameVisibility();
    manager->setUserSize(Point(50, 200));
    EXPECT_FALSE(manager->getLeftFrameVisibility());
    EXPECT_EQ(place(manager->getTitleBarSmall()), Rect(0, 0, 600, 30));
    EXPECT_EQ(place(manager->getToolBar()), Rect(0, 30, 600, 130));
    EXPECT_EQ(manager->getSize(), Point(600, 500)); // tool bar + 400
    EXPECT_EQ(place(manager->getRack()), Rect(0, 130, 600, 500));
}

TEST_F(EditorLayout, FootPanelWithOnePanelMissingIsNotShown)
{
    manager->addOnePanel();
    manager->switchStompdeskVisibility();
    EXPECT_FALSE(manager->stompdesk->isVisible());
    EXPECT_EQ(place(manager->getPresetManager()).y2, 600);
}

TEST_F(EditorLayout, ChosenFootPanelFollowsThePreference)
{
    manager->addPanels(90, 120);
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
    manager->fullScreen = true;
    manager->setMaxClientSize(1201, 900);
    manager->doLayout(nullptr);
    const int32_t margin = (1201 - 800) / 2; // 200, rounded toward zero
    EXPECT_EQ(place(manager->getTitleBarLarge()), Rect(margin, 0, margin + 800, 30));
    EXPECT_EQ(place(manager->getRack()), Rect(margin + 200, 130, margin + 800, 900));
    EXPECT_EQ(place(manager->getLeftSideFill()), Rect(0, 0, margin, 900));
    EXPECT_EQ(place(manager->getRightSideFill()), Rect(margin + 800, 0, 2 * margin + 800, 900));
    EXPECT_TRUE(manager->getLeftSideFill()->isVisible());
    EXPECT_TRUE(manager->getRightSideFill()->isVisible());
}

}  // namespace EditorArrangement_test
