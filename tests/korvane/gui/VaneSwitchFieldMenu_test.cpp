// The switch, the value field and the button menu bound to parameters:
// what they show, what they record, and when they open the parameter menu.
#include "ControlsRig.h"

#include "src/gui/Controls/VaneButtonMenu_GUI.h"
#include "src/gui/Controls/VaneSwitchControl_GUI.h"
#include "src/gui/Controls/VaneValueEdit_GUI.h"
#include "xgl/src/Controls/PopupMenu_XGL.h"

namespace VaneSwitchFieldMenu_test {

using namespace controls_test;
using namespace QZ::VANE::GUI;
using namespace xgl_test;

namespace {

// Checks a switch, a value field and a button menu, each bound to a parameter of the rig. The
// helpers place them on the form under ids 1, 2 and 3 at positions that do not overlap, so clicks
// can be aimed by coordinates. Binding shows the parameter's value at once, later changes arrive
// on a tick, and what the user does is written to the parameter and the undo history. No popup is
// opened for the menu tests: choose() sends the menu the event that a popup would report.
struct Bound : ControlsTest {
    VaneSwitchControl* aSwitch()
    {
        auto* s = new VaneSwitchControl();
        s->setPosition(Rect(10, 10, 30, 30));
        return place(s, 1);
    }
    VaneValueEdit* aField()
    {
        auto* f = new VaneValueEdit();
        f->setPosition(Rect(10, 40, 70, 56));
        f->setValueMode(QZ::XGL::eValueModeFloat);
        f->setValueMin(QZ::XGL::Value(0.0f));
        f->setValueMax(QZ::XGL::Value(10.0f));
        return place(f, 2);
    }
    VaneButtonMenu* aMenu(const char* items)
    {
        auto* m = new VaneButtonMenu();
        m->setPosition(Rect(10, 60, 90, 80));
        m->setMenuItems(items);
        return place(m, 3);
    }
    // The popup's report of a chosen entry at that position of the menu.
    static bool choose(VaneButtonMenu& menu, int32_t position)
    {
        // The index is the position in the popup, where a separator takes a place too. It
        // therefore differs from the menu's value for entries behind a separator.
        QZ::XGL::PopupMenuEventData chosen;
        chosen.index = position;
        chosen.menu = &menu.getPopupMenu();
        return menu.onControlEvent(menu.getID(), QZ::XGL::eCtlValueChanged, &chosen);
    }
};

} // namespace

TEST_F(Bound, ASwitchIsOnAboveTheMiddleOfTheRemoteRange)
{
    // Remote limits are fractions of the parameter's range: on 0..10, 0.2 to 0.4 means 2 to 4 with
    // its middle at 3, so 2.9 is off and 3.1 is on. The middle itself is off, as 5.0 on the full
    // range shows.
    const struct {
        float lower, upper, value;
        uint32_t state;
    } cases[] = {
        {0.2f, 0.4f, 2.9f, 0}, {0.2f, 0.4f, 3.1f, 1}, {0.0f, 1.0f, 5.0f, 0},
        {0.0f, 1.0f, 5.1f, 1}, {0.0f, 1.0f, 0.0f, 0}, {0.0f, 1.0f, 10.0f, 1},
    };
    VaneSwitchControl* s = aSwitch();
    for (const auto& c : cases) {
        rig.treble()->setRemoteMin(c.lower);
        rig.treble()->setRemoteMax(c.upper);
        rig.treble()->setValue(c.value);
        // Binding again makes the switch read the new limits and value without a tick.
        s->setParameter(rig.treble());
        EXPECT_EQ(s->getValue(), c.state) << c.lower << ".." << c.upper << " at " << c.value;
    }
}

TEST_F(Bound, BindingASwitchMarksItsParameterTwoState)
{
    // The flag is cleared first so that finding it set can only be the work of setParameter().
    rig.treble()->setFlag(ParameterBase::kSwitch, false);
    aSwitch()->setParameter(rig.treble());
    EXPECT_TRUE(rig.treble()->hasFlag(ParameterBase::kSwitch));
}

TEST_F(Bound, ThreeClicksOnASwitchAreOneUndoStep)
{
    rig.bright()->setValue(false);
    VaneSwitchControl* s = aSwitch();
    s->setParameter(rig.bright());
    const int32_t before = rig.undo().getNumUndos();
    // The clicks turn the switch on, off and on again. All three share one undo step, and undoing
    // it restores the off state from before the first click.
    for (int i = 0; i < 3; ++i) {
        click(form, 20, 20, kPress);
        click(form, 20, 20, kRelease);
    }
    bool on = false;
    rig.bright()->getValue(on);
    EXPECT_TRUE(on);
    EXPECT_EQ(rig.undo().getNumUndos(), before + 1);
    EXPECT_EQ(rig.undo().getCurrentUndoName(), "Zeruz Amp Bright");
    ASSERT_TRUE(rig.undoOnce());
    rig.bright()->getValue(on);
    EXPECT_FALSE(on);
    // Undo changes the parameter; the switch shows it after a tick.
    tick(*s);
    EXPECT_EQ(s->getValue(), 0u);
}

TEST_F(Bound, AValueFieldShowsTheModulatedValueAndRecordsTheCommittedOne)
{
    VaneValueEdit* f = aField();
    rig.treble()->setValue(4.0f);
    f->setParameter(rig.treble());
    EXPECT_FLOAT_EQ(f->getValue().getFloat(), 4.0f);
    rig.treble()->setModulationOffset(0.5f);
    rig.treble()->setValue(4.0f);
    tick(*f);
    EXPECT_FLOAT_EQ(f->getValue().getFloat(), 4.5f);
    // The modulation offset is still set here, yet the parameter ends up at exactly 6, so the
    // offset does not leak into the committed value.
    f->setValue(QZ::XGL::Value(6.0f), true, 0, nullptr, true); // the user commits 6
    EXPECT_FLOAT_EQ(rig.value(rig.treble()), 6.0f);
    EXPECT_EQ(rig.undo().getCurrentUndoName(), "Zeruz Amp Treble");
}

TEST_F(Bound, AValueFieldOpensTheMenuOnlyForAutomatableParameters)
{
    VaneValueEdit* f = aField();
    f->setParameter(rig.channel());
    for (bool automatable : {false, true}) {
        rig.channel()->setFlag(ParameterBase::kAutomatable, automatable);
        rig.db.menuUI().menus.clear();
        // The right press is consumed in both rounds; the flag decides only whether a menu opens.
        EXPECT_TRUE(click(*f, 20, 45, kPress, 2));
        EXPECT_EQ(rig.db.menuUI().menus.size(), automatable ? 1u : 0u);
    }
}

TEST_F(Bound, AButtonMenuShowsTheParametersEntryClampedToItsEntries)
{
    // Values outside the entries stop at the nearest end: 7 among five entries gives 4, and -1
    // gives 0. Separators are not counted, so 2 in "A,B,-,C" stands for C.
    const struct {
        const char* items;
        int value;
        uint32_t index;
    } cases[] = {
        {"A,B,C,D,E", 7, 4}, {"A,B,C,D,E", 2, 2}, {"A,B,-,C", 2, 2}, {"A", 3, 0}, {"", 3, 0}, {"A,B", -1, 0},
    };
    for (const auto& c : cases) {
        VaneButtonMenu* m = aMenu(c.items);
        rig.channel()->setValue(c.value);
        m->setParameter(rig.channel());
        EXPECT_EQ(m->getValue(), c.index) << c.items << " at " << c.value;
        form.removeControl(3);
    }
    EXPECT_EQ(VaneButtonMenu::indexOf(7.0f, 5), 4u);
    // NaN would pass through ordinary comparisons unclamped, so it has its own expected result,
    // the first entry.
    EXPECT_EQ(VaneButtonMenu::indexOf(NAN, 5), 0u);
}

TEST_F(Bound, AChoiceIsRecordedEndsTheEditAndGivesTheCaptureBack)
{
    VaneButtonMenu* m = aMenu("Clean,Crunch,-,Lead");
    m->setParameter(rig.channel());
    // The open edit and the capture stand for the state a press on the menu leaves behind, which
    // the choice has to undo.
    m->startEdit(QZ::UIA::eEvtMouseButton, nullptr);
    m->setMouseCapture();
    // "Lead" is at popup position 3 because the separator holds 2, but the channel must become 2.
    ASSERT_TRUE(choose(*m, 3)); // "Lead", the third choosable entry
    int channel = -1;
    rig.channel()->getValue(channel);
    EXPECT_EQ(channel, 2);
    EXPECT_EQ(rig.undo().getCurrentUndoName(), "Zeruz Amp Channel");
    EXPECT_FALSE(m->hasMouseCapture());
    EXPECT_EQ(m->getEditCount(), 0);
    tick(*m);
    EXPECT_EQ(m->getValue(), 2u);
    // A negative choice records nothing but still ends the press.
    const int32_t steps = rig.undo().getNumUndos();
    m->setMouseCapture();
    // Even with nothing to record, the event counts as handled; if the capture stayed, the menu
    // would go on receiving the mouse.
    EXPECT_TRUE(choose(*m, -1));
    EXPECT_EQ(rig.undo().getNumUndos(), steps);
    EXPECT_FALSE(m->hasMouseCapture());
}

}  // namespace VaneSwitchFieldMenu_test
