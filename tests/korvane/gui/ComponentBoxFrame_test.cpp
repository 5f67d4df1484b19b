// The component box's frame form: the category tabs and the layout that
// keeps the info pane at the bottom.
#include "ComponentBoxRig.h"

#include "src/database/ComponentsDatabase_DB.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"

namespace ComponentBoxFrame_test {

using namespace compbox_test;

TEST_F(ComponentBoxRig, EachTabShowsItsCategoryAndAloneStaysOn)
{
    struct Tab {
        uint32_t id;
        const char* category;
        const char* hint;
    };
    const Tab table[] = {
        {3, "Amps", "Show Amplifiers and Cabinets"},  {4, "Distortion", "Show Distortion Effects"},
        {8, "Mod", "Show Modulation Effects"},        {5, "EQ", "Show Filter Effects and EQ"},
        {7, "Vol", "Show Dynamic and Volume Effects"}, {6, "Reverb & Delay", "Show Reverbs and Delays"},
        {9, "Tools", "Show Tools"},                   {10, "Modifiers", "Show Modifiers"},
    };
    // Reads a tab's switch: 1 is on, 0 is off.
    auto valueOf = [&](uint32_t id) { return dynamic_cast<XGL::SwitchControl*>(tabs().getControl(id))->getValue(); };
    EXPECT_EQ(valueOf(3), 1u); // the first category's tab starts on
    for (const Tab& tab : table) {
        SCOPED_TRACE(tab.id);
        auto* button = dynamic_cast<VANE::GUI::HintSwitch*>(tabs().getControl(tab.id));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getHintTextString(), tab.hint);
        // The event is sent without touching the switch, so the values checked below are the work
        // of the tabs' own handler: it turns this tab on and the others off.
        EXPECT_TRUE(tabs().onControlEvent(tab.id, XGL::eCtlValueChanged, nullptr));
        EXPECT_EQ(box().getCategory(), tab.category);
        for (const Tab& other : table)
            EXPECT_EQ(valueOf(other.id), other.id == tab.id ? 1u : 0u) << other.id;
    }
    // Other control events are left unhandled, even when they come from a tab's ID.
    EXPECT_FALSE(tabs().onControlEvent(3, XGL::eCtlValueChanged + 1, nullptr));
}

TEST_F(ComponentBoxRig, TheTabAlreadyOnShowsItsCategoryAfresh)
{
    tabs().onControlEvent(8, XGL::eCtlValueChanged, nullptr);
    // An icon's control ID is its type ID plus 1000, so type 34000 would have control 35000.
    const int first = static_cast<int>(box().getControls().front()->getID()) - 1000;
    const GP::Rect& r = box().getIcon(first)->getPosition();
    box().onMouseLDown(Point((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2), 0);
    // The press alone selects, no release is needed.
    ASSERT_EQ(box().getSelectedID(), first);
    EXPECT_TRUE(tabs().onControlEvent(8, XGL::eCtlValueChanged, nullptr));
    EXPECT_EQ(box().getCategory(), "Mod");
    // Showing the category again drops the selection, and the info pane goes back from the icon's
    // page to the category's own, 423.
    EXPECT_EQ(box().getSelectedID(), -1);
    EXPECT_EQ(shownPage(), 423u);
}

TEST_F(ComponentBoxRig, TheInfoPaneKeepsItsHeightAtTheBottomAndTheBoxTakesTheRest)
{
    // The final height of 500 is reached once by growing and once by shrinking. The layout must
    // depend on the size alone and not on the way there.
    for (int before : {300, 700}) {
        SCOPED_TRACE(before);
        frame.resize(Point(200, before));
        frame.resize(Point(200, 500));
        const GP::Rect pane = frame.getControl(ComponentBoxForm::eInfo)->getPosition();
        // The pane stays 120 high (361 to 481), 19 above the bottom edge at 500. The box ends at
        // 356, 5 above the pane, and takes up the change in height.
        EXPECT_EQ(pane.y1, 361);
        EXPECT_EQ(pane.y2, 481);
        const GP::Rect box = frame.getControl(ComponentBoxForm::eBox)->getPosition();
        EXPECT_EQ(box.y2, 356);
        const GP::Rect border = frame.getControl(ComponentBoxForm::eFrame)->getPosition();
        EXPECT_EQ(border.getHeight(), box.getHeight() + 4);
        // The box's visible area has to follow its control's new rectangle.
        EXPECT_EQ(this->box().getVisibleSize(), Point(box.getWidth(), box.getHeight()));
    }
}

}  // namespace ComponentBoxFrame_test
