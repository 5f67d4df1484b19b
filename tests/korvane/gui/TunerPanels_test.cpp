// The tuner's panels on their skin forms: bindings, the strobe's companions,
// the hidden indicators, the shared naming style, hints, the hide entry and
// the tone steps.
#include "ToolPanelChoice.h"
#include "ToolPanelRig.h"

#include "src/components/Tuner/TunerCompBigUI_COMP.h"
#include "src/components/Tuner/TunerCompMidUI_COMP.h"
#include "src/components/Tuner/TunerCompSmallUI_COMP.h"
#include "src/components/Tuner/TunerComponent_COMP.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "src/gui/Tuner/TunerStrobe_GUI.h"
#include "src/gui/Tools/ToolPanelMenus_GUI.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Controls/PopupMenuControl_XGL.h"
#include "xgl/src/Detail/CommonMenuEntry_XGL.h"

namespace TunerPanels_test {

using namespace tool_panel_test;
using namespace QZ::VANE::COMP;

namespace {
// Opens the tuner's big, mid and small panels on their skin forms and checks them through control
// ids, parameter names and label texts. A test takes the one tuner component from the rack, opens
// a panel on it with a form number and a view mode, then looks up controls by id in the panel just
// opened. A frequency fed to a strobe comes back as text in the panel's labels. The naming mode
// sits in the component, not in a panel, so tests set it in one place and read it in another. The
// cast in tuner() is unchecked and relies on the rack holding a TunerComponent there.
struct TunerPanels : ToolPanelTest {
    TunerComponent* tuner() { return static_cast<TunerComponent*>(rack().getTuner()); }
};
} // namespace

TEST_F(TunerPanels, TheBigPanelBindsItsControlsAndHandsTheStrobeItsCompanions)
{
    auto& big = open<TunerCompBigUI>(tuner(), 176, Component::eBig);
    // Ids belong to a form, not to a function: 12 is bound to "Cents On" here but is the hide
    // switch on the mid form. Renumbering a control in a skin means changing these tables too.
    const std::pair<unsigned, const char*> bindings[] = {{4, "Freq"},       {2, "Tone Pitch"}, {104, "Fork"},
                                                         {23, "Drop"},      {21, "Reference"}, {105, "Silent Mode"},
                                                         {16, "Strobe On"}, {12, "Cents On"}};
    for (const auto& [id, name] : bindings)
        EXPECT_EQ(boundTo(id), name) << "control " << id;
    ASSERT_NE(big.getStrobe(), nullptr);
    // These must be hidden before a frequency arrives; otherwise finding 20 visible after
    // setFrequency() would not show that the strobe turned it on.
    for (unsigned id : {20u, 14u, 15u})
        EXPECT_FALSE(control<QZ::XGL::Control>(id)->isVisible()) << id;
    EXPECT_EQ(big.getSwitchToMidViewID(), 5);
    EXPECT_EQ(control<QZ::VANE::GUI::HintSwitch>(40)->getHintTextString(), "Hide Tuner");
    // The strobe writes the note and cents labels and shows the sharp lamp.
    big.getStrobe()->setFrequency(445.0f);
    // 445 Hz lies 1200 * log2(445 / 440) = 19.6 cents above the A at 440 Hz, which the label
    // rounds to 20. The note is sharp, so 20 lights up and 14 stays hidden.
    EXPECT_EQ(control<QZ::XGL::LabelControl>(1)->getText(), "A");
    EXPECT_EQ(control<QZ::XGL::LabelControl>(10)->getText(), "20");
    EXPECT_TRUE(control<QZ::XGL::Control>(20)->isVisible());
    EXPECT_FALSE(control<QZ::XGL::Control>(14)->isVisible());
}

TEST_F(TunerPanels, TheMidAndSmallPanelsBindWhatTheyShow)
{
    auto& mid = open<TunerCompMidUI>(tuner(), 19, Component::eMid);
    for (const auto& [id, name] :
         std::initializer_list<std::pair<unsigned, const char*>>{{3, "Freq"}, {105, "Silent Mode"}, {6, "Strobe On"}, {11, "Cents On"}})
        EXPECT_EQ(boundTo(id), name) << "control " << id;
    EXPECT_EQ(mid.getSwitchToSmallViewID(), 7);
    EXPECT_EQ(mid.getSwitchToBigViewID(), 5);
    EXPECT_EQ(control<QZ::VANE::GUI::HintSwitch>(12)->getHintTextString(), "Hide Tuner");
    mid.getStrobe()->setFrequency(82.4f);
    EXPECT_EQ(control<QZ::XGL::LabelControl>(1)->getText(), "E");
    // The small form uses id 1 for its switch to the mid view, while the other two have the note
    // label there, so a lookup has to follow the open() of the panel it is meant for.
    auto& small = open<TunerCompSmallUI>(tuner(), 184, Component::eSmall);
    EXPECT_EQ(small.getSwitchToMidViewID(), 1);
}

TEST_F(TunerPanels, TheNamingStyleIsTheComponentsAndSharedByThePanels)
{
    // The mode is set before the panel is opened, so the strobe has to take it from the component
    // while the panel is being set up.
    tuner()->setNamingMode(1);
    auto& mid = open<TunerCompMidUI>(tuner(), 19, Component::eMid);
    EXPECT_EQ(mid.getStrobe()->getMode(), 1);
    tuner()->setNamingMode(2);
    auto& big = open<TunerCompBigUI>(tuner(), 176, Component::eBig);
    EXPECT_EQ(big.getStrobe()->getMode(), 2);
    // 61.7 Hz is close to the B at 61.74 Hz. Mode 2 prints "L" for it, which shows that the mode
    // reaches the naming and is not just stored.
    big.getStrobe()->setFrequency(61.7f);
    EXPECT_EQ(control<QZ::XGL::LabelControl>(1)->getText(), "L");
}

TEST_F(TunerPanels, EveryContextMenuEndsWithHide)
{
    // Each panel's menu over one of its labels: "hide" ends the "View" sub-menu.
    const struct {
        Component::eViewMode view;
        uint32_t form;
        // The point has to lie on a label of that form, so moving the label in the skin means
        // moving the point.
        QZ::GP::Point overLabel;
    } panels[] = {{Component::eSmall, 184, {100, 15}}, {Component::eMid, 19, {280, 88}}, {Component::eBig, 176, {300, 140}}};
    for (const auto& p : panels) {
        SCOPED_TRACE(p.form);
        ComponentUI* shown = nullptr;
        // open() needs the panel class as a template argument, so the view is turned into a type
        // by branches. The checks below get by with the ComponentUI base.
        if (p.view == Component::eSmall)
            shown = &open<TunerCompSmallUI>(tuner(), p.form, p.view);
        else if (p.view == Component::eMid)
            shown = &open<TunerCompMidUI>(tuner(), p.form, p.view);
        else
            shown = &open<TunerCompBigUI>(tuner(), p.form, p.view);
        QZ::XGL::PopupMenuControl menu;
        ASSERT_TRUE(shown->fillContextMenu(menu, p.overLabel));
        // Entries are addressed by paths from 0: {0} is the first top-level entry, the "View"
        // sub-menu, and {0, last} its final entry. With three entries, last would be 2.
        const int last = menu.getNumEntries({0}) - 1;
        const auto* entry = static_cast<const QZ::XGL::DETAIL::CommonMenuEntry*>(menu.getMenuEntry({0, last}));
        EXPECT_EQ(entry->getText(), "hide");
        EXPECT_EQ(entry->getUserID(), QZ::VANE::GUI::ToolPanelMenus::kHideCommand);
        EXPECT_TRUE(shown->onContextMenuCommand({0, last}, menu)) << "hide is handled by the panel";
    }
    // Over a control other than a label the base shows no menu: no entry.
    auto& big = open<TunerCompBigUI>(tuner(), 176, Component::eBig);
    QZ::XGL::PopupMenuControl none;
    EXPECT_FALSE(big.fillContextMenu(none, QZ::GP::Point(510, 35)));
    // The empty path counts the top level, so this also rules out a call that returns false after
    // adding entries.
    EXPECT_EQ(none.getNumEntries({}), 0);
}

TEST_F(TunerPanels, TheArrowButtonsStepTheTonePitch)
{
    auto& big = open<TunerCompBigUI>(tuner(), 176, Component::eBig);
    QZ::VANE::COMP::ParameterBase* pitch = tuner()->getAudio()->findParameterByName("Tone Pitch");
    pitch->setValue(60);
    // The arrow's event comes with null data, so the handler must work from the id alone. Each
    // event moves the pitch by one: 60 to 61, then twice down to 59.
    big.onEventControlData(TunerCompBigUI::kToneUp, nullptr);
    int value = 0;
    pitch->getValue(value);
    EXPECT_EQ(value, 61);
    big.onEventControlData(TunerCompBigUI::kToneDown, nullptr);
    big.onEventControlData(TunerCompBigUI::kToneDown, nullptr);
    pitch->getValue(value);
    EXPECT_EQ(value, 59);
}

// Each panel's naming menu lists the eight styles in mode order; a choice
// names the notes at once, is kept by the component and shown by the
// other panel's menu.
TEST_F(TunerPanels, ChoosingANamingStyleInOnePanelShowsInTheOther)
{
    auto& mid = open<TunerCompMidUI>(tuner(), 19, Component::eMid);
    auto* midMenu = control<QZ::XGL::ButtonMenuControl>(TunerCompMidUI::kNamingMenu);
    ASSERT_NE(midMenu, nullptr);
    ASSERT_EQ(midMenu->getPopupMenu().getEntryCount(), 8);
    EXPECT_EQ(midMenu->getText(), "Notes");
    EXPECT_TRUE(choose(*midMenu, 2));
    EXPECT_EQ(tuner()->getNamingMode(), 2);
    EXPECT_EQ(mid.getStrobe()->getMode(), 2);
    EXPECT_EQ(midMenu->getText(), "Bass");
    mid.getStrobe()->setFrequency(61.7f);
    EXPECT_EQ(control<QZ::XGL::LabelControl>(1)->getText(), "L");

    auto& big = open<TunerCompBigUI>(tuner(), 176, Component::eBig);
    auto* bigMenu = control<QZ::XGL::ButtonMenuControl>(TunerCompBigUI::kNamingMenu);
    ASSERT_NE(bigMenu, nullptr);
    // Nothing has been chosen in this menu yet; the 2 can only have come through the component.
    EXPECT_EQ(bigMenu->getValue(), 2u);
    EXPECT_EQ(bigMenu->getText(), "Bass");
    EXPECT_TRUE(choose(*bigMenu, 1));
    EXPECT_EQ(tuner()->getNamingMode(), 1);
    big.getStrobe()->setFrequency(466.16f);
    // In mode 1 the label shows a digit, not a letter: 466.16 Hz, an A sharp, gives "2", and the
    // cents label holds ">>" in place of a number.
    EXPECT_EQ(control<QZ::XGL::LabelControl>(1)->getText(), "2");
    EXPECT_EQ(control<QZ::XGL::LabelControl>(10)->getText(), ">>");
}

}  // namespace TunerPanels_test
