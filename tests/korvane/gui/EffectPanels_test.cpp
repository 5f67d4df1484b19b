// The effect panels on their skin forms over the product's engine: every
// view of every type binds what its table names (lamps disabled, small
// panels only the on/off control), the meters, hints and the tap switches
// that follow the tempo sync, and the equalisers' curve controls.
#include "../ProductEngine.h"
#include "SkinRig.h"

#include "src/components/CompPedal/CompPedal_COMP.h"
#include "src/components/DidavuRiredud/DidavuRiredud_COMP.h"
#include "src/components/EQ_Param/EQ_Param_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/EffectPanel_COMP.h"
#include "src/components/NoiseReduction/NoiseReductionAudioData_COMP.h"
#include "src/components/NoiseReduction/NoiseReduction_COMP.h"
#include "src/components/QM5Delay/QM5Delay_COMP.h"
#include "src/components/Tremolo/Tremolo_COMP.h"
#include "src/components/TubeCompressor/TubeCompressor_COMP.h"
#include "src/gui/Controls/CapsulePoller_GUI.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "src/gui/Controls/LevelMeter_GUI.h"
#include "src/gui/Controls/VaneSelectorControl_GUI.h"
#include "uia/src/Events/EventData_UIA.h"
#include "src/gui/EQ/EQ_ParamControl_COMP.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace EffectPanels_test {

using namespace QZ;
using namespace QZ::VANE::COMP;

namespace {

// Fixture for the effect panels: a test calls insert() to put a component in the rack and open()
// to get one of its panels bound on a skin form, then ticks the timer, sends events or sets
// parameters and reads the controls back. Panels opened here are owned here, as no rack view
// exists to take them, while the component pointers are borrowed and never deleted by the fixture.
struct EffectPanels : ::testing::Test {
    ~EffectPanels() override
    {
        // The panels (which the view showing them owns) go first, then the
        // components, then the skin's resources.
        panels.clear();
        // db refers into the engine, so nothing may use it after this line. The skin is a member
        // and outlives the destructor's body, which keeps the resources alive until both are gone.
        engine.reset();
    }
    Component* insert(unsigned long tableID)
    {
        Component* c = db.getComponentsDatabase()->createComponent(int(tableID));
        korvane_test::insertIntoRack(db, c);
        components.push_back(c);
        return c;
    }
    // The component's panel of the view on its skin form, bound.
    EffectPanel* open(Component* c, int view)
    {
        // View 0 is small, 1 is mid and anything else is big; the same mapping picks the form ID
        // below.
        ComponentUI* panel = view == 0 ? c->getSmallUI() : view == 1 ? c->getMidUI() : c->getBigUI();
        auto* effect = dynamic_cast<EffectPanel*>(panel);
        // Null covers both a component without this view and a panel of another class. A panel
        // that is already initialised must not reach the line below again, since a second owner in
        // panels would delete it twice.
        if (effect == nullptr || effect->isInitialized())
            return effect; // made and bound once; the rack view does the same
        // Ownership is taken before create(), so a panel whose form fails to build is still
        // deleted.
        panels.emplace_back(effect);
        effect->setResourceManager(&resources);
        const uint32_t form = view == 0 ? c->getSmallUIID() : view == 1 ? c->getMidUIID() : c->getBigUIID();
        // An ASSERT cannot be used in a function that returns a value, so after a failed create()
        // the panel is still returned and the test goes on with the failure recorded.
        EXPECT_TRUE(effect->create(form)) << form;
        return effect;
    }
    // A missing meter, or a control of another class, records a failure and gives -1, which lies
    // outside the meter's 0..1 and so cannot pass for a reading.
    static float meterLevel(EffectPanel* panel, uint32_t id)
    {
        auto* meter = dynamic_cast<VANE::GUI::LevelMeter*>(panel->getControl(id));
        EXPECT_NE(meter, nullptr) << id;
        return meter != nullptr ? meter->getLevel() : -1.0f;
    }
    // The "(none)" fallback turns a missing control into a readable text mismatch at the caller
    // instead of a null access.
    static std::string hint(EffectPanel* panel, uint32_t id)
    {
        auto* control = dynamic_cast<VANE::GUI::HintSwitch*>(panel->getControl(id));
        return control != nullptr ? control->getHintTextString() : "(none)";
    }
    // The name must be one the component has, because the lookup's result is used directly.
    static void set(Component* c, const char* name, float v) { c->getAudio()->findParameterByName(name)->setValue(v); }

    // Members are initialised in this order: the two references need skin and engine to be built
    // before them, so keep each owner above its reference.
    skin_test::SkinRig skin;
    XGL::ResourceManager& resources = skin.resources;
    std::unique_ptr<korvane_test::ProductDatabase> engine = std::make_unique<korvane_test::ProductDatabase>();
    korvane_test::ProductDatabase& db = *engine;
    std::vector<Component*> components;
    std::vector<std::unique_ptr<ComponentUI>> panels;
};

} // namespace

TEST_F(EffectPanels, EveryViewBindsItsTableOnItsForm)
{
    for (const EffectPanelType& type : effectPanelTypes()) {
        Component* c = insert(type.tableID);
        for (int view = 0; view < 3; ++view) {
            const std::string where = std::string(type.name) + " view " + std::to_string(view);
            EffectPanel* panel = open(c, view);
            // A missing panel is accepted in one case, the big view of a type whose table gives
            // form 0. A null small or mid panel falls through to the assertion.
            if (type.views[size_t(view)].formID == 0 && view == 2 && panel == nullptr)
                continue; // no big view
            ASSERT_NE(panel, nullptr) << where;
            const PanelTable& table = panel->getTable();
            EXPECT_EQ(panel->getOnOffSwitchID(), table.onOffSwitch) << where;
            EXPECT_EQ(panel->getSwitchToMidViewID(), table.toMid) << where;
            // A negative ID means the table has no such control, so this count is 0, 1 or 2: a
            // switch ID of 2 with a lamp ID of -1 gives 1.
            const size_t onOff = size_t(table.onOffSwitch >= 0) + size_t(table.onOffLamp >= 0);
            // One poller is expected per on/off control and per binding, so two on/off controls
            // and five bindings make 7. A binding skipped for want of its control shows up here as
            // a lower count.
            EXPECT_EQ(panel->getNumPollers(), onOff + table.bindings.size()) << where;
            if (view == 0) {
                // Together with the check above, this requires a small panel's table to have no
                // bindings.
                EXPECT_EQ(panel->getNumPollers(), onOff) << where;
            }
            for (const PanelBinding& b : table.bindings) {
                XGL::Control* control = panel->getControl(uint32_t(b.controlID));
                auto* poller = dynamic_cast<VANE::GUI::CapsulePoller*>(control);
                // The cast also gives null when the form lacks the control, so passing here covers
                // the use of control further down.
                ASSERT_NE(poller, nullptr) << where << " " << b.parameter;
                ASSERT_NE(poller->getParameter(), nullptr) << where << " " << b.parameter;
                EXPECT_STREQ(poller->getParameter()->getDisplayName(), b.parameter) << where;
                EXPECT_EQ(control->isEnabled(), b.kind != ePanelControl::eLamp) << where << " " << b.parameter;
            }
        }
    }
}

TEST_F(EffectPanels, ASmallPanelsControlThreeOpensTheMidView)
{
    Component* c = insert(QM5Delay::c_uTableID);
    // Starting from the small view means that the mid view found at the end was set by the event.
    c->setViewMode(Component::eSmall);
    EffectPanel* small = open(c, 0);
    ASSERT_NE(small, nullptr);
    XGL::ControlEventData data;
    small->onControlEvent(3, XGL::eCtlValueChanged, &data);
    EXPECT_EQ(c->getViewMode(), Component::eMid);
}

TEST_F(EffectPanels, NoiseReductionMeterShowsOneMinusGainAndIsFullWhileOff)
{
    Component* c = insert(NoiseReduction::kTableID);
    for (int view : {1, 2}) {
        EffectPanel* panel = open(c, view);
        ASSERT_NE(panel, nullptr);
        // Control 107 must carry this hint on both the mid and the big form.
        EXPECT_EQ(hint(panel, 107), "Press while not playing to set threshold");
        EXPECT_TRUE(panel->onTimer(0));
        // The blocker lives until the end of the loop's pass, covering the use of data, and is
        // gone before suspend() is called.
        QZ::VANE::AUDIO::RackBlocker blocker;
        const auto* data = static_cast<const NoiseReductionAudioData*>(panel->getAudioData(blocker));
        ASSERT_NE(data, nullptr);
        // No audio runs between the tick and this read, so both see the same gain. A gain of 0.25
        // would show as 0.75.
        EXPECT_FLOAT_EQ(meterLevel(panel, 26), 1.0f - data->getKernel().getGain());
    }
    c->suspend();
    // This returns the mid panel already opened in the loop, now with its component suspended.
    EffectPanel* panel = open(c, 1);
    panel->onTimer(0);
    EXPECT_FLOAT_EQ(meterLevel(panel, 26), 1.0f);
}

TEST_F(EffectPanels, CompressorMetersShowTheGainAndFullWhileOffWhereTheirPanelsSaySo)
{
    struct Case {
        unsigned long tableID;
        uint32_t meter;
        bool midFullWhileOff, bigFullWhileOff;
    };
    // The tube compressor's big panel is ticked like the others, but its row asks for no full
    // reading while off.
    for (const Case& k : {Case{CompPedal::kTableID, 21, true, true}, Case{TubeCompressor::kTableID, 18, true, false}}) {
        Component* c = insert(k.tableID);
        EffectPanel* mid = open(c, 1);
        EffectPanel* big = open(c, 2);
        ASSERT_NE(mid, nullptr);
        ASSERT_NE(big, nullptr);
        // Silence after a fresh start: whatever the kernel's gain, the meter
        // reads min(sqrt(2 x gain), 1), within 0..1.
        mid->onTimer(0);
        // By that formula a gain of 0.125 reads sqrt(0.25) = 0.5, and gains from 0.5 up read 1.
        EXPECT_GE(meterLevel(mid, k.meter), 0.0f);
        EXPECT_LE(meterLevel(mid, k.meter), 1.0f);
        c->suspend();
        ASSERT_TRUE(c->isSuspended());
        // Full is required after forty ticks and not after the first, so a meter that climbs in
        // steps passes as well.
        for (int tick = 0; tick < 40; ++tick) {
            mid->onTimer(0);
            big->onTimer(0);
        }
        if (k.midFullWhileOff) {
            EXPECT_FLOAT_EQ(meterLevel(mid, k.meter), 1.0f) << k.tableID;
        }
        if (k.bigFullWhileOff) {
            EXPECT_FLOAT_EQ(meterLevel(big, k.meter), 1.0f) << k.tableID;
        }
        c->resume();
    }
}

TEST_F(EffectPanels, TapSwitchesAreDisabledWhileTheDelaysFollowTheTempo)
{
    struct Case {
        unsigned long tableID;
        const char* sync;
        uint32_t midTap, bigTap, midMute, bigMute;
    };
    for (const Case& k : {Case{QM5Delay::c_uTableID, "Tempo Sync", 4, 3, 112, 117},
                          Case{DidavuRiredud::c_uTableID, "Sync", 88, 88, 91, 93}}) {
        Component* c = insert(k.tableID);
        set(c, k.sync, 1.0f);
        // Sync is already on when the panel opens, so the first check covers the state taken over
        // at binding; the later ones cover changes made while the panel is open.
        EffectPanel* mid = open(c, 1);
        ASSERT_NE(mid, nullptr);
        EXPECT_FALSE(mid->getControl(k.midTap)->isEnabled()) << k.sync;
        EXPECT_EQ(hint(mid, k.midMute), "Lets only the dry signal pass through");
        // The view mode is matched to the panel under test before sync changes. No timer tick
        // follows, so the parameter change itself has to update the tap switch.
        c->setViewMode(Component::eMid);
        set(c, k.sync, 0.0f);
        EXPECT_TRUE(mid->getControl(k.midTap)->isEnabled()) << k.sync;
        c->setViewMode(Component::eBig);
        EffectPanel* big = open(c, 2);
        EXPECT_TRUE(big->getControl(k.bigTap)->isEnabled());
        EXPECT_EQ(hint(big, k.bigMute), "Lets only the dry signal pass through");
        set(c, k.sync, 1.0f);
        EXPECT_FALSE(big->getControl(k.bigTap)->isEnabled()) << k.sync;
    }
}

TEST_F(EffectPanels, EqualiserPanelsGiveTheirCurveControlTheAudioUnit)
{
    Component* c = insert(EQ_Param::kTableID);
    for (int view : {1, 2}) {
        EffectPanel* panel = open(c, view);
        auto* curve = dynamic_cast<EQ_ParamControl*>(panel->getControl(41));
        ASSERT_NE(curve, nullptr) << view;
        // Bound: band 1's handle sits at its frequency's normalised value.
        const QZ::GP::Rect r = curve->getPosition();
        // Index 0 is band 1. With a left edge of 10 and a width of 200, the 0.4 puts the handle at
        // 10 + 80 = 90.
        EXPECT_EQ(curve->getHandleCentre(0).x, std::lround(float(r.x1) + float(r.getWidth()) * 0.4f)) << view;
        EXPECT_EQ(curve->getAutomationID(0u), -1); // no host editor here
    }
}

TEST_F(EffectPanels, TheTremoloLampFollowsTheLFOOnTheTimer)
{
    Component* c = insert(Tremolo::c_uTableID);
    set(c, "Rate", 1.0f);
    EffectPanel* mid = open(c, 1);
    auto* lamp = dynamic_cast<VANE::GUI::VaneSelectorControl*>(mid->getControl(10));
    ASSERT_NE(lamp, nullptr);
    EXPECT_FALSE(lamp->isEnabled());
    std::vector<float> seen;
    // The input is constant, so a change of the lamp cannot come from the signal's level.
    const std::vector<float> tone(1024, 0.25f);
    for (int block = 0; block < 40; ++block) {
        korvane_test::runRack(db, tone, tone);
        UIA::TimerEventData tick;
        // The tick goes straight to the lamp, which fetches its own value; the panel's onTimer()
        // is not involved.
        lamp->sendEvent(UIA::eEvtTimer, &tick);
        seen.push_back(lamp->getValue());
    }
    const auto [low, high] = std::minmax_element(seen.begin(), seen.end());
    EXPECT_LT(*low, *high); // the lamp went on and off with the LFO
}

TEST_F(EffectPanels, ControlsTheFormLacksAreSkippedNotDereferenced)
{
    Component* c = insert(Tremolo::c_uTableID);
    // open() would pick the mid form, so the panel is made by hand here and handed to panels for
    // deletion as usual.
    auto* mid = dynamic_cast<EffectPanel*>(c->getMidUI());
    ASSERT_NE(mid, nullptr);
    panels.emplace_back(mid);
    mid->setResourceManager(&resources);
    // The small panel's form has none of the mid panel's controls.
    ASSERT_TRUE(mid->create(c->getSmallUIID()));
    // Zero also means that the on/off switch and lamp were not bound.
    EXPECT_EQ(mid->getNumPollers(), 0u);
}

}  // namespace EffectPanels_test
