// The layout wishes behind the tool bar's and the left frame menu's
// switches, and the queries that read them.
#include "EditorTestKit.h"

namespace EditorSwitches_test {

using namespace editor_test;

TEST_F(EditorLayout, ChoosingAPageAndChoosingItAgainHidesTheLeftFrame)
{
    manager->switchComponentBoxVisibility();
    EXPECT_TRUE(manager->getComponentBoxVisibility());
    EXPECT_FALSE(manager->getPresetManagerVisibility());
    EXPECT_EQ(manager->getExclusiveForm(), manager->getComponentBoxForm());

    // Switching the page that is already showing hides the whole left frame instead of choosing
    // another page. Only the visibility goes; the page wish stays set.
    manager->switchComponentBoxVisibility();
    EXPECT_FALSE(manager->getLeftFrameVisibility());
    EXPECT_FALSE(manager->getComponentBoxVisibility());
    EXPECT_TRUE(manager->getWishes().componentBox); // still the chosen page
    EXPECT_EQ(manager->getTitleBar(), manager->getTitleBarLarge()); // inside a host the bars keep their place

    // The frame switch names no page, so the component box can return here only because its wish
    // outlived the hiding.
    manager->switchLeftFrameVisibility();
    EXPECT_TRUE(manager->getComponentBoxVisibility());
}


TEST_F(EditorLayout, PageSwitchesKeepOnePageWished)
{
    using Switch = void (KorvaneFormManagerKV::*)();
    // Pairs each switch with the getter of the page it must show, both as member pointers called
    // on the same manager.
    struct Case {
        Switch flip;
        Form* (KorvaneFormManagerKV::*page)() const;
    };
    // Neighbouring rows must name different pages, since a second switch of the page on show would
    // hide the left frame.
    const Case cases[] = {
        {&KorvaneFormManagerKV::switchPreferencesVisibility, &KorvaneFormManagerKV::getPreferencesForm},
        {&KorvaneFormManagerKV::switchComponentBoxVisibility, &KorvaneFormManagerKV::getComponentBoxForm},
        {&KorvaneFormManagerKV::switchPresetManagerVisibility, &KorvaneFormManagerKV::getPresetManager},
    };
    for (const Case& c : cases) {
        (manager.get()->*c.flip)();
        Form* page = (manager.get()->*c.page)();
        EXPECT_TRUE(page->isVisible());
        const auto w = manager->getWishes();
        EXPECT_EQ(int(w.componentBox) + int(w.preferences) + int(w.presetManager), 1);
        // The top is 70 because the title bar takes 30 and the left frame menu 40; 600 is the
        // fixture's user height, not the page's own 400.
        EXPECT_EQ(place(page), Rect(0, 70, 200, 600));
    }
}

TEST_F(EditorLayout, FootPanelSwitchBringsBackRackAndLeftFrameAndEndsLiveMode)
{
    manager->addPanels(90, 120);
    // Left frame and rack are switched off and live mode on, so the single foot panel switch below
    // has three states to reverse.
    manager->switchLeftFrameVisibility();
    manager->switchRackVisibility();
    manager->setLiveMode(true);
    EXPECT_FALSE(manager->isVerticalResizable());
    manager->switchStompdeskVisibility();
    const auto w = manager->getWishes();
    EXPECT_TRUE(w.footController && w.leftFrame && w.rack);
    EXPECT_FALSE(w.liveMode);
    EXPECT_TRUE(manager->getStompdeskVisibility());
    EXPECT_TRUE(manager->isVerticalResizable());
}

TEST_F(EditorLayout, HidingRackOrLeftFrameLeavesFullScreen)
{
    manager->fullScreen = true;
    manager->switchLeftFrameVisibility();
    EXPECT_EQ(manager->fullScreenEnds, 1);
    // Ending full screen cleared the flag, so it is set again for the rack switch; the counter
    // keeps running, hence 2 below.
    manager->fullScreen = true;
    manager->switchRackVisibility();
    EXPECT_EQ(manager->fullScreenEnds, 2);
}


// The rack view and the left frame's pages are made from the form class
// registry, so each appears in the editor once its class is registered.
TEST(EditorMemberForms, RegisteredClassesMakeTheMemberFormsAndPlainFormsStandIn)
{
    // A dynamic_cast to this type tells a form made through the registry from a plain Form.
    struct Marked : Form {
        static Form* make() { return new Marked(); }
    };
    // The registry is static and shared by the whole process, so it is emptied before and after;
    // the inner scope destroys the manager before the second clearing.
    Form::unregisterAllFormClasses();
    Form::addFormClass(KorvaneFormManagerKV::kRackClass, &Marked::make);
    Form::addFormClass(KorvaneFormManagerKV::kPreferencesFormClass, &Marked::make);
    {
        KorvaneFormManagerKV manager;
        EXPECT_NE(dynamic_cast<Marked*>(manager.getRack()), nullptr);
        EXPECT_NE(dynamic_cast<Marked*>(manager.getPreferencesForm()), nullptr);
        EXPECT_EQ(dynamic_cast<Marked*>(manager.getComponentBoxForm()), nullptr);
        EXPECT_EQ(dynamic_cast<Marked*>(manager.getPresetManager()), nullptr);
    }
    Form::unregisterAllFormClasses();
}

}  // namespace EditorSwitches_test
