// The drive pedals' panels on the built skin, for every pedal and view:
// form, header IDs, each bound control present with its class and bound to
// the parameter its table names, lamps display only, small panels bound to
// on/off only; the Treble Booster's second mid panel as its big view and
// the Gain Booster without a big panel.
#include "SkinPanelRig.h"

#include "src/components/BigFuzzPsi/BigFuzzPsiUI_COMP.h"
#include "src/components/BigFuzzPsi/BigFuzzPsi_COMP.h"
#include "src/components/Cat/CatUI_COMP.h"
#include "src/components/Cat/Cat_COMP.h"
#include "src/components/Demon/DemonUI_COMP.h"
#include "src/components/Demon/Demon_COMP.h"
#include "src/components/Distortion/DistortionUI_COMP.h"
#include "src/components/Distortion/Distortion_COMP.h"
#include "src/components/FuzzAce/FuzzAceUI_COMP.h"
#include "src/components/FuzzAce/FuzzAce_COMP.h"
#include "src/components/GainBooster/GainBoosterUI_COMP.h"
#include "src/components/GainBooster/GainBooster_COMP.h"
#include "src/components/MeZone/MeZoneUI_COMP.h"
#include "src/components/MeZone/MeZone_COMP.h"
#include "src/components/SansAmp/SansAmpUI_COMP.h"
#include "src/components/SansAmp/SansAmp_COMP.h"
#include "src/components/TrebleBooster/TrebleBoosterUI_COMP.h"
#include "src/components/TrebleBooster/TrebleBooster_COMP.h"
#include "src/components/Zedavedo/ZedavedoUI_COMP.h"
#include "src/components/Zedavedo/Zedavedo_COMP.h"

namespace DrivePedalPanels_test {

using namespace skin_panel_test;
using namespace QZ::VANE::COMP;

namespace {

// Both the loop over views and the table IDs handed to createComponent come from this list, so a
// pedal left out of it goes through none of the checks in the first test.
const unsigned long kPedals[] = {FuzzAce::c_uTableID, BigFuzzPsi::c_uTableID, Cat::c_uTableID,
                                 Zedavedo::c_uTableID, Distortion::c_uTableID, MeZone::c_uTableID,
                                 Demon::c_uTableID,   SansAmp::c_uTableID,    TrebleBooster::c_uTableID,
                                 GainBooster::c_uTableID};

struct DrivePedalPanels : SkinPanelTest {
    // Creates the pedal through the component database and puts it in the rack before a view of it
    // is opened. The tests keep the returned pointer but do not delete it.
    Component* insert(unsigned long tableID)
    {
        Component* pedal = db->getComponentsDatabase()->createComponent(int(tableID));
        korvane_test::insertIntoRack(*db, pedal);
        return pedal;
    }
};

} // namespace

TEST_F(DrivePedalPanels, EveryViewOfEveryPedalBindsItsTableOnItsForm)
{
    for (unsigned long type : kPedals) {
        Component* pedal = insert(type);
        for (auto mode : {Component::eSmall, Component::eMid, Component::eBig}) {
            // The Gain Booster's createBigUI returns null, as the next test checks, so it has no
            // third view to open.
            if (type == GainBooster::c_uTableID && mode == Component::eBig)
                continue;
            SCOPED_TRACE(testing::Message() << "type " << type << " view " << int(mode));
            // The cast gives null for a missing panel as well as for one of another class. The
            // assertion below then ends the test, so later pedals stay unchecked.
            auto* ui = dynamic_cast<TablePanelUI*>(open(pedal, mode));
            ASSERT_NE(ui, nullptr);
            const tPanelTable& table = ui->getTable();
            EXPECT_EQ(ui->getID(), table.uFormID);
            // -1 stands for a header control the panel does not have. Without a lamp, on/off rests
            // on the switch, whose parameter is checked further down.
            EXPECT_EQ(ui->getOnOffLamp(), -1);
            for (int id : {table.aHeader.iToSmall, table.aHeader.iToMid, table.aHeader.iToBig, table.aHeader.iDelete,
                           table.aHeader.iOnOff, table.aHeader.iPresetName, table.aHeader.iPresetMenu})
                if (id >= 0) {
                    // The guard above has to come before the cast: an absent ID of -1 would
                    // otherwise become the largest unsigned value and be looked up as a control.
                    EXPECT_NE(ui->getControl(unsigned(id)), nullptr) << "header control " << id;
                }
            if (mode == Component::eSmall) {
                // With no bindings in the table, the header's switch is what ties a small panel to
                // a parameter.
                EXPECT_EQ(table.uNumBindings, 0u);
                EXPECT_EQ(table.aHeader.iToMid, 3);
                EXPECT_EQ(table.aHeader.iPresetName, -1);
            }
            // Unlike the other header IDs, iOnOff is used here without a check for -1, so each
            // view opened must have an on/off switch.
            EXPECT_STREQ(boundParameter(*ui, unsigned(table.aHeader.iOnOff))->getDisplayName(), "On/Off");
            expectTableBindings(*ui);
        }
    }
}

TEST_F(DrivePedalPanels, TheTrebleBoostersBigViewIsASecondMidPanelAndTheGainBoosterHasNone)
{
    Component* treble = insert(TrebleBooster::c_uTableID);
    ComponentUI* big = open(treble, Component::eBig);
    // The class shows that the big view is built from the mid panel's class; the form ID below
    // tells which form it uses.
    ASSERT_NE(dynamic_cast<TrebleBoosterMidUI*>(big), nullptr);
    EXPECT_EQ(big->getID(), 49u);
    // This view already is the big one, so it offers no switch to it.
    EXPECT_EQ(big->getSwitchToBigViewID(), -1);
    EXPECT_STREQ(boundParameter(*big, 31)->getDisplayName(), "Boost");

    Component* gain = insert(GainBooster::c_uTableID);
    EXPECT_EQ(gain->getBigUIID(), 0u);
    // The form ID of 0 and the null panel have to agree, and the mid panel must then have no
    // switch leading to a big view.
    EXPECT_EQ(gain->createBigUI(), nullptr);
    ComponentUI* gainMid = open(gain, Component::eMid);
    EXPECT_EQ(gainMid->getSwitchToBigViewID(), -1);
}

TEST_F(DrivePedalPanels, TheZedavedosDriveIsControl52OnTheMidAnd11OnTheBigPanel)
{
    Component* pedal = insert(Zedavedo::c_uTableID);
    // Control IDs hold for one view only: the same parameter sits on 52 here and on 11 in the big
    // panel.
    EXPECT_STREQ(boundParameter(*open(pedal, Component::eMid), 52)->getDisplayName(), "Drive");
    EXPECT_STREQ(boundParameter(*open(pedal, Component::eBig), 11)->getDisplayName(), "Drive");
}

}  // namespace DrivePedalPanels_test
