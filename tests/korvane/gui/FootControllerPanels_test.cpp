// The foot controllers' panels on their skin forms: bindings with display-
// only indicators, the status picture, the overload lamp, the preset number
// without a bank, no context menu, which control each panel control plays,
// the target menu a right click on a played control opens, and forms that
// fit the editor's left column with nothing on top of another or cut off.
#include "ToolPanelWindow.h"

#include "src/components/Stompdesk2/Stompdesk2MidUI_COMP.h"
#include "src/components/ZOVuruzi/ZOVuruziMidUI_COMP.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/RemoteControlDatabase_DB.h"
#include "src/database/Stompdesk2Event_AUDIO.h"
#include "src/database/ZOVuruziEvent_AUDIO.h"
#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Controls/PopupMenuControl_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"
#include "xgl/src/Fonts/Font_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <sstream>
#include <string>
#include <vector>

namespace FootControllerPanels_test {

using namespace tool_panel_test;
using namespace QZ::VANE::COMP;

namespace {
struct FootPanels : ToolPanelTest {
    Component* zov() { return rack().getZOVuruzi(false); }
    Component* desk() { return rack().getStompdesk2(false); }
};

// The panels in an open editor, whose target menu the scripted menu
// tracker answers.
struct FootTargetMenus : WindowedPanelTest {
    Component* zov() { return rack().getZOVuruzi(false); }
    Component* desk() { return rack().getStompdesk2(false); }
    QZ::VANE::DB::RemoteControlDatabase& remote() { return db.getRealTimeControlDB()->getRemoteControlDB(); }
    // A right press in the middle of the panel control.
    bool rightClick(unsigned controlID)
    {
        const QZ::GP::Rect r = panel->getControl(controlID)->getPosition();
        QZ::UIA::MouseButtonEventData press;
        press.x = (r.x1 + r.x2) / 2;
        press.y = (r.y1 + r.y2) / 2;
        press.button = 2;
        press.action = 1;
        return panel->onEvent(QZ::UIA::eEvtMouseButton, &press);
    }
    template <class Event>
    static QZ::VANE::AUDIO::Event::RealEventFingerprint fingerprint(int number)
    {
        Event event;
        event.setupEvent(number, 1.0f);
        return event.getFingerprint();
    }
    // The foot-controller numbers whose control drives a parameter.
    template <class Event>
    std::vector<int> assigned(const std::vector<int>& numbers)
    {
        std::vector<int> out;
        for (int number : numbers)
            if (remote().findEventListener(fingerprint<Event>(number)) != nullptr)
                out.push_back(number);
        return out;
    }
    // The first parameter of the menu's fixed components (menu 1000,
    // "Fixed Components" 1001, the first component's menu 1002).
    static constexpr int kFirstParameterCommand = 1003;
};
} // namespace

// What is wrong with the layout of a form read from the skin, one line per
// fault: a control reaching outside the form, two controls on top of each
// other (but for a picture behind a lamp or a group of rows, which holds
// what lies on it), a caption wider or higher than its control.
std::string layoutFaults(const QZ::XGL::Form& form)
{
    const QZ::GP::Point size = form.getVisibleSize();
    const auto inside = [](const QZ::GP::Rect& outer, const QZ::GP::Rect& inner) {
        return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
    };
    const auto backdrop = [](const QZ::XGL::Control* c) {
        const auto* label = dynamic_cast<const QZ::XGL::LabelControl*>(c);
        return label != nullptr && label->getText().empty() && label->getDrawMode() == QZ::XGL::eDrawPicture;
    };
    std::ostringstream faults;
    const std::vector<QZ::XGL::Control*>& controls = form.getControls();
    for (size_t i = 0; i < controls.size(); ++i) {
        const QZ::GP::Rect a = controls[i]->getPosition();
        if (!inside(QZ::GP::Rect(0, 0, size.x, size.y), a))
            faults << "control " << controls[i]->getID() << " reaches outside the form\n";
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const QZ::GP::Rect b = controls[j]->getPosition();
            const bool overlap = a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
            const bool held = (backdrop(controls[i]) && inside(a, b)) || (backdrop(controls[j]) && inside(b, a));
            if (overlap && !held)
                faults << "controls " << controls[i]->getID() << " and " << controls[j]->getID() << " overlap\n";
        }
        const auto* text = dynamic_cast<const QZ::XGL::TextPanelControl*>(controls[i]);
        if (text == nullptr || text->getText().empty() || text->getFont() == nullptr)
            continue;
        const int room = a.x2 - a.x1 - text->getTextBorderLeft() - text->getTextBorderRight();
        const int height = a.y2 - a.y1 - text->getTextBorderTop() - text->getTextBorderBottom();
        if (text->getFont()->getStringWidth(text->getText().c_str(), -1) > room ||
            text->getFont()->getCharHeight() > height)
            faults << "\"" << text->getText() << "\" is cut off in control " << controls[i]->getID() << "\n";
    }
    return faults.str();
}

// The form manager places the foot-controller panel under the page of the
// left column: each panel is exactly as wide as every page (component box,
// preset manager, preferences) and the left frame menu above them, so it
// covers nothing of the rack beside the column; its controls and captions
// all show whole.
TEST_F(FootPanels, ThePanelsFitTheLeftColumnWithNothingCoveredOrCutOff)
{
    const auto widthOf = [this](uint32_t id) {
        QZ::XGL::Form form;
        form.setResourceManager(&resources);
        EXPECT_TRUE(form.create(id)) << "form " << id;
        return form.getVisibleSize().x;
    };
    const int column = widthOf(240);
    for (uint32_t page : {41u, 32u, 42u})
        EXPECT_EQ(widthOf(page), column) << "page " << page;
    for (uint32_t id : {31u, 400u}) {
        QZ::XGL::Form form;
        form.setResourceManager(&resources);
        ASSERT_TRUE(form.create(id)) << "form " << id;
        EXPECT_EQ(form.getVisibleSize().x, column) << "form " << id;
        EXPECT_EQ(layoutFaults(form), "") << "form " << id;
    }
}

TEST_F(FootPanels, TheAudioSignalPanelBindsSwitchesPedalAndDisplayOnlyIndicators)
{
    auto& panel = open<ZOVuruziMidUI>(zov(), 31, Component::eMid);
    const std::pair<unsigned, const char*> bindings[] = {
        {5, "Switch 1"}, {33, "Switch 2"}, {34, "Switch 3"}, {35, "Switch 4"}, {26, "Pedal"}, {8, "Switch 1"},
        {9, "Switch 2"}, {7, "Switch 3"},  {6, "Switch 4"},  {36, "Calibrate"}, {23, "Pedal Over"}, {22, "Pedal Under"}};
    for (const auto& [id, name] : bindings)
        EXPECT_EQ(boundTo(id), name) << "control " << id;
    for (unsigned id : {8u, 9u, 7u, 6u, 23u, 22u})
        EXPECT_FALSE(control<QZ::XGL::Control>(id)->isEnabled()) << id;
    EXPECT_TRUE(control<QZ::XGL::Control>(36)->isEnabled());
    EXPECT_FALSE(control<QZ::XGL::Control>(53)->isVisible()) << "the overload lamp shows only during overload";
    EXPECT_TRUE(panel.areAssignmentsDirty());
    panel.onTimer(0);
    EXPECT_FALSE(panel.areAssignmentsDirty()) << "the rows are refreshed on the tick";
    panel.invalidate(0);
    EXPECT_TRUE(panel.areAssignmentsDirty());
    QZ::XGL::PopupMenuControl menu;
    EXPECT_FALSE(panel.fillContextMenu(menu, QZ::GP::Point(300, 140)));
}

TEST(FootPanelRules, StatusPicturesAndPlayedControls)
{
    EXPECT_EQ(ZOVuruziMidUI::statusOf(false, true, true), ZOVuruziMidUI::eDecoderOff);
    EXPECT_EQ(ZOVuruziMidUI::statusOf(true, true, false), ZOVuruziMidUI::eFoundLeft);
    EXPECT_EQ(ZOVuruziMidUI::statusOf(true, false, true), ZOVuruziMidUI::eFoundRight);
    EXPECT_EQ(ZOVuruziMidUI::statusOf(true, false, false), ZOVuruziMidUI::eSearching);
    EXPECT_EQ(ZOVuruziMidUI::translateControlToID(5), 0);
    EXPECT_EQ(ZOVuruziMidUI::translateControlToID(33), 1);
    EXPECT_EQ(ZOVuruziMidUI::translateControlToID(35), 3);
    EXPECT_EQ(ZOVuruziMidUI::translateControlToID(26), 4);
    EXPECT_EQ(Stompdesk2MidUI::translateControlToID(99), 0);
    EXPECT_EQ(Stompdesk2MidUI::translateControlToID(105), 6);
    EXPECT_EQ(Stompdesk2MidUI::translateControlToID(26), 9);
}

TEST_F(FootPanels, TheStompdeskPanelMirrorsTheDevice)
{
    auto& panel = open<Stompdesk2MidUI>(desk(), 400, Component::eMid);
    const std::pair<unsigned, const char*> bindings[] = {
        {5, "InstanceActive"}, {99, "Switch 1"},    {104, "Switch 6"}, {105, "Kick Down"}, {26, "Pedal"},
        {89, "Switch 1 Img"},  {94, "Switch 6 Img"}, {98, "Kick Down Img"}, {9, "LED 1"}, {36, "LED 6"},
        {8, "LED KickDown"}};
    for (const auto& [id, name] : bindings)
        EXPECT_EQ(boundTo(id), name) << "control " << id;
    for (unsigned id : {9u, 29u, 28u, 35u, 34u, 36u, 8u})
        EXPECT_FALSE(control<QZ::XGL::Control>(id)->isEnabled()) << id;
    for (unsigned id : {89u, 91u, 93u, 90u, 92u, 94u, 98u})
        EXPECT_FALSE(control<QZ::XGL::SwitchControl>(id)->getHasClickedState()) << id;
    panel.onTimer(0);
    EXPECT_EQ(control<QZ::XGL::LabelControl>(3)->getText(), "---") << "no bank manager";
    QZ::XGL::PopupMenuControl menu;
    EXPECT_FALSE(panel.fillContextMenu(menu, QZ::GP::Point(300, 10)));
    EXPECT_FALSE(panel.doTargetMenu(0, 99, QZ::GP::Point(1, 1))) << "beside the switch";
}

// Each of the five controls opens the menu of its own controller; the menu's
// choice assigns that controller (a parameter follows one controller, so
// each choice moves the first parameter on) and the rows show it on the
// next tick.
TEST_F(FootTargetMenus, TheAudioSignalPanelOpensTheMenuOfTheControlUnderThePointer)
{
    using QZ::VANE::AUDIO::ZOVuruziEvent;
    auto& zovPanel = open<ZOVuruziMidUI>(zov(), 31, Component::eMid);
    zovPanel.onTimer(0);
    const std::pair<unsigned, int> controls[] = {{5, 0}, {33, 1}, {34, 2}, {35, 3}, {26, 4}};
    for (const auto& [id, number] : controls) {
        tracker().chooseCommand(kFirstParameterCommand);
        EXPECT_TRUE(rightClick(id)) << id;
        EXPECT_EQ(assigned<ZOVuruziEvent>({0, 1, 2, 3, 4}), std::vector<int>{number}) << "after control " << id;
    }
    EXPECT_EQ(tracker().getShown().size(), 5u);
    EXPECT_TRUE(zovPanel.areAssignmentsDirty());
    zovPanel.onTimer(0);
    const QZ::VANE::COMP::ParameterBase* target = remote().findEventListener(fingerprint<ZOVuruziEvent>(4));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(control<QZ::XGL::TextEditControl>(30)->getText(), target->getDisplayName()) << "the pedal's parameter row";
    EXPECT_EQ(control<QZ::XGL::TextEditControl>(10)->getText(), "") << "switch 3's parameter row";
}

// A control that selects presets or banks has no target: the click goes on
// to the form, no menu shows. So does a click beside the controls.
TEST_F(FootTargetMenus, APresetSelectorOrAPlaceBesideTheControlsOpensNoMenu)
{
    using QZ::VANE::AUDIO::ZOVuruziEvent;
    open<ZOVuruziMidUI>(zov(), 31, Component::eMid);
    auto& layer = remote().getAELayer();
    layer.addRealAbstraction(fingerprint<ZOVuruziEvent>(1), layer.addPresetSelect());
    tracker().chooseCommand(kFirstParameterCommand);
    rightClick(33);
    EXPECT_TRUE(tracker().getShown().empty());
    EXPECT_EQ(remote().findEventListener(fingerprint<ZOVuruziEvent>(1)), nullptr);
    auto* panelForm = dynamic_cast<ZOVuruziMidUI*>(panel.get());
    EXPECT_FALSE(panelForm->doTargetMenu(1, 33, QZ::GP::Point(1, 1)));
    EXPECT_TRUE(tracker().getShown().empty());
}

// The Stompdesk panel's switches 99 to 105 and the pedal 26 play the
// device's controls 0 to 6 and 9: a right click on switch 3 assigns control
// 2, "Clear" (the menu's first entry) takes it away again.
TEST_F(FootTargetMenus, TheStompdeskPanelOpensTheMenuOfTheSwitchUnderThePointer)
{
    using QZ::VANE::AUDIO::Stompdesk2Event;
    open<Stompdesk2MidUI>(desk(), 400, Component::eMid);
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 9};
    tracker().chooseCommand(kFirstParameterCommand);
    EXPECT_TRUE(rightClick(101));
    EXPECT_EQ(assigned<Stompdesk2Event>(all), std::vector<int>{2});
    tracker().choosePath({0});
    EXPECT_TRUE(rightClick(101));
    EXPECT_EQ(assigned<Stompdesk2Event>(all), std::vector<int>{});
    for (const auto& [id, number] : {std::pair<unsigned, int>{105, 6}, {Stompdesk2MidUI::kPedal, 9}}) {
        tracker().chooseCommand(kFirstParameterCommand);
        EXPECT_TRUE(rightClick(id)) << id;
        EXPECT_EQ(assigned<Stompdesk2Event>(all), std::vector<int>{number}) << id;
    }
}

// Both panels' button 43 opens the preferences on the controllers' page.
TEST_F(FootTargetMenus, TheButtonOpensTheControllerPreferences)
{
    const struct {
        Component* component;
        uint32_t form;
    } panels[] = {{zov(), 31}, {desk(), 400}};
    for (const auto& p : panels) {
        SCOPED_TRACE(p.form);
        ComponentUI* shown = p.form == 31 ? static_cast<ComponentUI*>(&open<ZOVuruziMidUI>(p.component, p.form, Component::eMid))
                                          : &open<Stompdesk2MidUI>(p.component, p.form, Component::eMid);
        forms.setOpenPreferencesPage(0);
        EXPECT_TRUE(shown->onEventControlData(43, nullptr));
        EXPECT_EQ(forms.getOpenPreferencesPage(), 2);
    }
}

}  // namespace FootControllerPanels_test
