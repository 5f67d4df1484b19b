// The amplifiers' panels on the built skin, for every type and view: form,
// header IDs, every bound control present with its class and bound to the
// parameter its table names, small panels bound to on/off only; and the
// amplifiers' own cases (shared control IDs meaning different parameters
// on mid and big panels, a parameter on two controls, the DadiZO's big
// start and the Rado Zev's small panel as its big view).
#include "SkinPanelRig.h"

#include "src/components/AC30/AC30UI_COMP.h"
#include "src/components/AC30/AC30_COMP.h"
#include "src/components/Bassman/BassmanUI_COMP.h"
#include "src/components/Bassman/Bassman_COMP.h"
#include "src/components/Fender/FenderUI_COMP.h"
#include "src/components/Fender/Fender_COMP.h"
#include "src/components/RadoZev/RadoZevUI_COMP.h"
#include "src/components/RadoZev/RadoZev_COMP.h"
#include "src/components/Rectifier/RectifierUI_COMP.h"
#include "src/components/Rectifier/Rectifier_COMP.h"
#include "src/components/SVT/SVTUI_COMP.h"
#include "src/components/SVT/SVT_COMP.h"
#include "src/components/Zedo800/Zedo800UI_COMP.h"
#include "src/components/Zedo800/Zedo800_COMP.h"
#include "src/components/Zeruz/ZeruzUI_COMP.h"
#include "src/components/Zeruz/Zeruz_COMP.h"
#include "src/gui/Controls/VaneSelectorControl_GUI.h"
#include "src/gui/Controls/VaneSwitchControl_GUI.h"

using namespace skin_panel_test;
using namespace QZ::VANE::COMP;
using QZ::VANE::GUI::VaneSelectorControl;
using QZ::VANE::GUI::VaneSwitchControl;

namespace {

const unsigned long kAmps[] = {Bassman::c_uTableID, AC30::c_uTableID,      Fender::c_uTableID,
                               Zeruz::c_uTableID,   RadoZev::c_uTableID,   Zedo800::c_uTableID,
                               Rectifier::c_uTableID, SVT::c_uTableID};

struct AmplifierPanels : SkinPanelTest {
    Component* insert(unsigned long tableID)
    {
        Component* amp = db->getComponentsDatabase()->createComponent(int(tableID));
        korvane_test::insertIntoRack(*db, amp);
        return amp;
    }
    void expectHeader(const ComponentUI& ui, const tPanelHeader& h)
    {
        EXPECT_EQ(ui.getPresetNameTextEditID(), h.iPresetName);
        EXPECT_EQ(ui.getPresetButtonMenuID(), h.iPresetMenu);
        EXPECT_EQ(ui.getSwitchToSmallViewID(), h.iToSmall);
        EXPECT_EQ(ui.getSwitchToMidViewID(), h.iToMid);
        EXPECT_EQ(ui.getSwitchToBigViewID(), h.iToBig);
        EXPECT_EQ(ui.getDeleteComponentSwitchID(), h.iDelete);
        EXPECT_EQ(ui.getOnOffSwitchID(), h.iOnOff);
        EXPECT_EQ(ui.getOnOffLamp(), -1);
        for (int id : {h.iToSmall, h.iToMid, h.iToBig, h.iDelete, h.iOnOff, h.iPresetName})
            if (id >= 0)
                EXPECT_NE(ui.getControl(unsigned(id)), nullptr) << "header control " << id;
    }
};

} // namespace

TEST_F(AmplifierPanels, EveryViewOfEveryAmplifierBindsItsTableOnItsForm)
{
    for (unsigned long type : kAmps) {
        Component* amp = insert(type);
        for (auto mode : {Component::eSmall, Component::eMid, Component::eBig}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " view " << int(mode));
            auto* ui = dynamic_cast<TablePanelUI*>(open(amp, mode));
            ASSERT_NE(ui, nullptr);
            const tPanelTable& table = ui->getTable();
            EXPECT_EQ(ui->getID(), table.uFormID);
            expectHeader(*ui, table.aHeader);
            // The on/off switch is bound to "On/Off" on every view.
            auto* onOff = boundParameter(*ui, unsigned(table.aHeader.iOnOff));
            ASSERT_NE(onOff, nullptr);
            EXPECT_STREQ(onOff->getDisplayName(), "On/Off");
            if (mode == Component::eSmall || dynamic_cast<RadoZevSmallUI*>(ui) != nullptr)
                EXPECT_EQ(table.uNumBindings, 0u);
            expectTableBindings(*ui);
        }
    }
}

TEST_F(AmplifierPanels, SharedIDsMeanDifferentParametersOnMidAndBigPanels)
{
    Component* videdavu = insert(Bassman::c_uTableID);
    ComponentUI* mid = open(videdavu, Component::eMid);
    EXPECT_STREQ(boundParameter(*mid, 79)->getDisplayName(), "Volume Bright");
    EXPECT_STREQ(boundParameter(*mid, 80)->getDisplayName(), "Volume Normal");
    ComponentUI* big = open(videdavu, Component::eBig);
    EXPECT_STREQ(boundParameter(*big, 79)->getDisplayName(), "Response");
    EXPECT_STREQ(boundParameter(*big, 80)->getDisplayName(), "Bias");

    Component* zedo = insert(Zedo800::c_uTableID);
    mid = open(zedo, Component::eMid);
    EXPECT_STREQ(boundParameter(*mid, 46)->getDisplayName(), "Pre Amp Volume");
    big = open(zedo, Component::eBig);
    EXPECT_STREQ(boundParameter(*big, 44)->getDisplayName(), "Pre Amp Volume");
}

TEST_F(AmplifierPanels, TheDadiZOStartsBigAndTheRadoZevShowsItsSmallPanelAsItsBigView)
{
    Component* dadizo = db->getComponentsDatabase()->createComponent(int(SVT::c_uTableID));
    EXPECT_EQ(dadizo->getViewMode(), Component::eBig);
    korvane_test::insertIntoRack(*db, dadizo);

    Component* rado = insert(RadoZev::c_uTableID);
    ComponentUI* big = open(rado, Component::eBig);
    ASSERT_NE(dynamic_cast<RadoZevSmallUI*>(big), nullptr);
    EXPECT_EQ(big->getID(), 337u);
    ComponentUI* mid = open(rado, Component::eMid);
    EXPECT_FLOAT_EQ(static_cast<VaneSelectorControl*>(mid->getControl(26))->getDragScale(), -1.0f);
}

TEST_F(AmplifierPanels, APowerChangeMovesBothOfItsControls)
{
    Component* zeruz = insert(Zeruz::c_uTableID);
    ComponentUI* big = open(zeruz, Component::eBig);
    auto* knob = static_cast<VaneSelectorControl*>(big->getControl(87));
    auto* button = static_cast<VaneSwitchControl*>(big->getControl(53));
    for (bool on : {true, false}) {
        boundParameter(*big, 87)->setValue(on);
        knob->onUpdateTimerTick();
        button->onUpdateTimerTick();
        EXPECT_FLOAT_EQ(knob->getValue(), on ? 1.0f : 0.0f);
        EXPECT_EQ(button->getValue(), on ? 1u : 0u);
    }
}
