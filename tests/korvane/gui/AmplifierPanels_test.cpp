// The amplifiers' panels on the built skin, for every type and view: form,
// header IDs, every bound control present with its class and bound to the
// parameter its table names, small panels bound to on/off only; and the
// amplifiers' own cases (shared control IDs meaning different parameters
// on mid and big panels, a parameter on two controls, the DadiZO's big
// start and the Rado Zev's small panel as its big view); a knob turned on a
// panel drawn offscreen, which shows the frame of its new value; a table
// row the form or the unit lacks, logged and skipped; and a change from
// another thread, taken up by the controls on the main thread's tick.
#include "SkinPanelRig.h"

#include "tools/common/PanelPicture.h"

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
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace AmplifierPanels_test {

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
        for (int id : {h.iToSmall, h.iToMid, h.iToBig, h.iDelete, h.iOnOff, h.iPresetName, h.iPresetMenu})
            if (id >= 0) {
                EXPECT_NE(ui.getControl(unsigned(id)), nullptr) << "header control " << id;
            }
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
            if (mode == Component::eSmall || dynamic_cast<RadoZevSmallUI*>(ui) != nullptr) {
                EXPECT_EQ(table.uNumBindings, 0u);
            }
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

namespace {

// The knob's strip frame the value shows: its last usable frame times the
// normalised value, rounded.
uint32_t frameOf(const VaneSelectorControl& knob, float normed)
{
    const uint32_t frames = std::max(knob.getPicture()->getNumAnimations(), 1u);
    const uint32_t last = frames - 1 - (knob.getDisabledPicture() ? 1 : 0);
    return uint32_t(std::lround(float(last) * normed));
}

// The frame's opaque pixels (those that look the same on black and on
// white), at their place in the knob's rectangle; 0 elsewhere.
std::vector<uint32_t> opaquePixelsOf(const VaneSelectorControl& knob, uint32_t frame)
{
    const QZ::GP::Rect& r = knob.getPosition();
    QZ::UIA::Picture onBlack, onWhite;
    onBlack.setSize(r.getWidth(), r.getHeight(), true);
    onWhite.setSize(r.getWidth(), r.getHeight(), true);
    onBlack.clear(0xFF000000);
    onWhite.clear(0xFFFFFFFF);
    onBlack.putPicture(0, 0, *knob.getPicture(), frame, nullptr);
    onWhite.putPicture(0, 0, *knob.getPicture(), frame, nullptr);
    std::vector<uint32_t> pixels(size_t(r.getWidth() * r.getHeight()), 0);
    for (int32_t y = 0; y < r.getHeight(); ++y)
        for (int32_t x = 0; x < r.getWidth(); ++x)
            if (onBlack.getPixel(x, y) == onWhite.getPixel(x, y))
                pixels[size_t(y * r.getWidth() + x)] = onBlack.getPixel(x, y) | 0xFF000000u;
    return pixels;
}

} // namespace

// A user's turn of the Zeruz's bass knob to its top: the parameter follows,
// the knob's rectangle on the drawn panel shows the strip's top frame where
// that frame is opaque, and nothing else on the panel changes.
TEST_F(AmplifierPanels, ATurnedKnobShowsTheFrameOfItsNewValue)
{
    Component* zeruz = insert(Zeruz::c_uTableID);
    ComponentUI* mid = open(zeruz, Component::eMid);
    auto* knob = dynamic_cast<VaneSelectorControl*>(mid->getControl(81));
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(knob->getPicture(), nullptr);
    ASSERT_GT(knob->getPicture()->getNumAnimations(), 2u);
    const QZ::GP::Rect r = knob->getPosition();
    auto knobPixels = [&](const QZ::UIA::Picture& panel) {
        std::vector<uint32_t> pixels;
        for (int32_t y = r.y1; y < r.y2; ++y)
            for (int32_t x = r.x1; x < r.x2; ++x)
                pixels.push_back(panel.getPixel(x, y) | 0xFF000000u);
        return pixels;
    };
    // How many of the frame's opaque pixels the drawn knob shows (each
    // channel within 2 of the frame's: blending rounds), of how many.
    auto shownOf = [&](const QZ::UIA::Picture& panel, uint32_t frame) {
        const std::vector<uint32_t> drawn = knobPixels(panel);
        const std::vector<uint32_t> opaque = opaquePixelsOf(*knob, frame);
        std::pair<size_t, size_t> shown{0, 0};
        for (size_t i = 0; i < drawn.size(); ++i) {
            if (opaque[i] == 0)
                continue;
            ++shown.second;
            bool near = true;
            for (int shift : {0, 8, 16})
                near = near && std::abs(int(drawn[i] >> shift & 0xFF) - int(opaque[i] >> shift & 0xFF)) <= 2;
            shown.first += near ? 1 : 0;
        }
        return shown;
    };
    auto expectFrame = [&](const QZ::UIA::Picture& panel, uint32_t frame, uint32_t otherFrame) {
        const auto [shown, of] = shownOf(panel, frame);
        EXPECT_EQ(shown, of) << "frame " << frame;
        EXPECT_GT(of, knobPixels(panel).size() / 4) << "the frame covers the knob";
        const auto [otherShown, otherOf] = shownOf(panel, otherFrame);
        EXPECT_LT(otherShown, otherOf) << "frame " << otherFrame << " is not the one shown";
    };

    const float before = boundParameter(*mid, 81)->getNormedValue();
    auto at = std::make_unique<QZ::UIA::Picture>();
    ASSERT_TRUE(korvane_tools::drawPanel(*mid, *at));
    expectFrame(*at, frameOf(*knob, before), frameOf(*knob, 1.0f));

    QZ::UIA::MouseMoveEventData move;
    knob->setValueAndNotify(knob->getMaxValue(), QZ::UIA::eEvtMouseMove, &move);
    EXPECT_FLOAT_EQ(boundParameter(*mid, 81)->getNormedValue(), 1.0f);
    auto turned = std::make_unique<QZ::UIA::Picture>();
    ASSERT_TRUE(korvane_tools::drawPanel(*mid, *turned));
    ASSERT_NE(frameOf(*knob, 1.0f), frameOf(*knob, before));
    expectFrame(*turned, frameOf(*knob, 1.0f), frameOf(*knob, before));
    EXPECT_NE(knobPixels(*turned), knobPixels(*at));
    // Only the knob's rectangle was drawn anew.
    for (int32_t y = 0; y < at->getHeight(); ++y)
        for (int32_t x = 0; x < at->getWidth(); ++x)
            if (!r.contains(x, y) && at->getPixel(x, y) != turned->getPixel(x, y)) {
                ADD_FAILURE() << "pixel " << x << "," << y << " outside the knob changed";
                return;
            }
}

// A row whose control the form lacks, or whose parameter the unit lacks, is
// reported on stderr and skipped; the other rows bind.
TEST_F(AmplifierPanels, ARowTheFormOrTheUnitLacksIsLoggedAndSkipped)
{
    static const tPanelBinding rows[] = {
        {81, ePanelControl::eKnob, "Bass"},
        {999, ePanelControl::eKnob, "Treble"},
        {82, ePanelControl::eKnob, "No Such Parameter"},
    };
    static const tPanelTable table = {298, {40, 39, 42, -1, 31, 32, 33, -1}, rows, std::size(rows)};
    Component* zeruz = insert(Zeruz::c_uTableID);
    zeruz->initViewMode(Component::eMid);
    auto* made = new TablePanelUI(table);
    panel.reset(made);
    zeruz->setMidUI(made);
    made->setResourceManager(&resources);
    testing::internal::CaptureStderr();
    const bool created = made->create(298);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(created);
    EXPECT_EQ(made->getNumPollers(), 2u); // "On/Off" and "Bass"
    EXPECT_STREQ(boundParameter(*made, 81)->getDisplayName(), "Bass");
    EXPECT_EQ(boundParameter(*made, 82), nullptr);
    EXPECT_NE(log.find("control 999 for \"Treble\""), std::string::npos) << log;
    EXPECT_NE(log.find("control 82 for \"No Such Parameter\""), std::string::npos) << log;
    EXPECT_EQ(log.find("\"Bass\""), std::string::npos) << log;
}

// A parameter changed on another thread (a foot controller's, the host's)
// leaves the panel's controls alone there: they show the value from the
// main thread's next timer tick.
TEST_F(AmplifierPanels, ControlsTakeUpAChangeFromAnotherThreadOnTheMainThreadsTick)
{
    Component* zeruz = insert(Zeruz::c_uTableID);
    ComponentUI* big = open(zeruz, Component::eBig);
    auto* knob = static_cast<VaneSelectorControl*>(big->getControl(87));
    auto* button = static_cast<VaneSwitchControl*>(big->getControl(53));
    QZ::VANE::COMP::ParameterBase* power = boundParameter(*big, 87);
    power->setValue(false);
    knob->onUpdateTimerTick();
    button->onUpdateTimerTick();
    std::thread other([&] { power->setValue(true); });
    other.join();
    EXPECT_FLOAT_EQ(knob->getValue(), 0.0f);
    EXPECT_EQ(button->getValue(), 0u);
    knob->onUpdateTimerTick();
    button->onUpdateTimerTick();
    EXPECT_FLOAT_EQ(knob->getValue(), 1.0f);
    EXPECT_EQ(button->getValue(), 1u);
}

}  // namespace AmplifierPanels_test
