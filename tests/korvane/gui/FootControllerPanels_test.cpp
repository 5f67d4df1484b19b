// The foot controllers' panels on their skin forms: bindings with display-
// only indicators, the status picture, the overload lamp, the preset number
// without a bank, no context menu, and which control each panel control
// plays.
#include "ToolPanelRig.h"

#include "src/components/Stompdesk2/Stompdesk2MidUI_COMP.h"
#include "src/components/ZOVuruzi/ZOVuruziMidUI_COMP.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Controls/PopupMenuControl_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"

using namespace tool_panel_test;
using namespace QZ::VANE::COMP;

namespace {
struct FootPanels : ToolPanelTest {
    Component* zov() { return rack().getZOVuruzi(false); }
    Component* desk() { return rack().getStompdesk2(false); }
};
} // namespace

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
