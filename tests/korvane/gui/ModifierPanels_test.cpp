// The five modifiers' panels on forms built in code, bound to the
// components in the product's rack: each panel hands its modulator to the
// meter, the connection switch and the target button; the LFO's waveform
// buttons and reel, the sequencers' step markers and the envelope panel's
// displays, zoom, grid, cursor and loop-edge event.
#include "AssignRig.h"
#include "../ProductEngine.h"

#include "src/components/Modulators/AmpFollower/AmpFollowerMidUI_COMP.h"
#include "src/components/Modulators/AmpFollower/AmpFollower_COMP.h"
#include "src/components/Modulators/LFO/LFOMidUI_COMP.h"
#include "src/components/Modulators/LFO/LFO_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelopeAU_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelopeMidUI_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelope_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelope_GUI.h"
#include "src/components/Modulators/StepSequencer/StepSequencerMidUI_COMP.h"
#include "src/components/Modulators/StepSequencer/StepSequencer_COMP.h"
#include "src/components/Modulators/StepSequencer2/StepSequencer2MidUI_COMP.h"
#include "src/components/Modulators/StepSequencer2/StepSequencer2_COMP.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/gui/Assignment/ModConnectionTargetMenu_GUI.h"
#include "src/gui/Controls/DragDropConnectionSwitch_GUI.h"
#include "src/gui/Controls/ModulationLevelMeter_GUI.h"
#include "src/gui/Controls/OneArmedBanditControl_GUI.h"
#include "src/gui/Controls/VaneSwitchControl_GUI.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Controls/ValueEditControl_XGL.h"

namespace ModifierPanels_test {

using namespace xgl_test;
namespace COMP = QZ::VANE::COMP;
namespace GUI = QZ::VANE::GUI;
using korvane_test::ProductDatabase;

namespace {

// The ID and rectangle are set before the control joins the form, and the typed pointer is
// returned so a test can keep using it. Tests later fetch the control with getControl(id), so the
// ID must be the one the panel class under test expects.
template <class T>
T* place(QZ::XGL::Form& form, T* control, uint32_t id, const Rect& rect = Rect(0, 0, 20, 20))
{
    control->setID(id);
    control->setPosition(rect);
    form.addControl(control);
    return control;
}

// The modulation controls every mid panel has, the target at targetID.
void placeModulation(QZ::XGL::Form& panel, uint32_t targetID)
{
    // IDs 5 and 51 are shared by the mid panels tested here, while the target button's ID differs
    // between them, hence the parameter.
    place(panel, new GUI::DragDropConnectionSwitch(), 5);
    place(panel, new GUI::ModulationLevelMeter(), 51, Rect(0, 30, 8, 80));
    place(panel, new GUI::ModConnectionTargetMenu(), targetID);
}

// Shared fixture: a product database, the panels built on it and the components they are bound to.
// Tests fill a bare panel with controls, hand it to bind(), then drive it through its event,
// parameter and timer entry points. The components belong to the rack in db, the panels to this
// fixture.
struct Panels : RegionPool {
    Panels()
    {
        GUI::registerVaneControls();
        GUI::DragDropConnectionSwitch::staticInit();
    }
    ~Panels() override
    {
        // The components outlive the panels, so their pointers are taken back first; otherwise
        // they would point at destroyed panels after the clear() below.
        for (COMP::Component* c : bound)
            c->setMidUI(nullptr);
        // Cleared by hand because member destructors run after this body, which would destroy the
        // panels after deInitVaneControls().
        panels.clear();
        GUI::deInitVaneControls();
    }
    // Takes ownership of the panel and connects it: component first, then database, size and
    // init(). Place the controls before calling this, because the tests expect modulators and
    // parameters to have reached them as soon as it returns. The reference stays valid until the
    // fixture is destroyed.
    template <class Panel>
    Panel& bind(COMP::Component* component, Panel* panel)
    {
        component->setMidUI(panel);
        bound.push_back(component);
        panels.emplace_back(panel);
        db.announceDatabase(panel);
        panel->resize(Point(480, 200));
        panel->init();
        return *panel;
    }
    static void expectModulatorGoesToItsControls(COMP::ModifierPanelUI& panel, uint32_t targetID)
    {
        COMP::Modulator* modulator = panel.getModulator();
        // A fatal assertion in a helper leaves just the helper, so the calling test still runs on
        // after a null modulator.
        ASSERT_NE(modulator, nullptr);
        // The casts are unchecked: the panel must hold a DragDropConnectionSwitch at 5 and a
        // ModConnectionTargetMenu at targetID, as placeModulation() arranges.
        EXPECT_EQ(static_cast<GUI::DragDropConnectionSwitch*>(panel.getControl(5))->getModulator(), modulator);
        EXPECT_EQ(static_cast<GUI::ModConnectionTargetMenu*>(panel.getControl(targetID))->getModulator(), modulator);
        EXPECT_EQ(static_cast<GUI::DragDropConnectionSwitch*>(panel.getControl(5))->getHintTextString(),
                  "Drag & Drop on the parameter you want to assign");
    }
    ProductDatabase db;
    std::vector<COMP::Component*> bound;
    std::vector<std::unique_ptr<COMP::ComponentUI>> panels;
};

} // namespace

TEST_F(Panels, EachPanelsMeterSwitchAndTargetGetItsModulator)
{
    auto* follower = korvane_test::insertComponent<COMP::AmpFollower>(db);
    auto* panel = new COMP::AmpFollowerMidUI();
    placeModulation(*panel, 3);
    for (uint32_t id : {54u, 55u, 84u, 85u})
        place(*panel, new GUI::VaneSelectorControl(), id, Rect(100, 0, 130, 30));
    bind(follower, panel);
    expectModulatorGoesToItsControls(*panel, 3);
    // The selectors were created without a parameter, so a non-null one here shows that binding
    // found them by ID.
    for (uint32_t id : {54u, 55u, 84u, 85u})
        EXPECT_NE(static_cast<GUI::VaneSelectorControl*>(panel->getControl(id))->getParameter(), nullptr) << id;
}

TEST_F(Panels, TheLFOsWaveformButtonsWrapAndItsReelFlipsWithThePolarity)
{
    // The maximum is inclusive, so max 4 means five waveforms, 0 to 4: one step back from 0 gives
    // 4, one step on from 4 gives 0.
    const struct {
        int from, step, max, to;
    } table[] = {{0, -1, 4, 4}, {4, 1, 4, 0}, {2, 1, 4, 3}, {2, -1, 4, 1}};
    for (const auto& c : table)
        EXPECT_EQ(COMP::LFOMidUI::stepWaveform(c.from, c.step, c.max), c.to) << c.from << " " << c.step;

    auto* lfo = korvane_test::insertComponent<COMP::LFO>(db);
    auto* panel = new COMP::LFOMidUI();
    placeModulation(*panel, COMP::LFOMidUI::eTarget);
    auto* reel = place(*panel, new GUI::OneArmedBanditControl(), COMP::LFOMidUI::eWaveform, Rect(100, 0, 140, 40));
    // Maximum 4 in 4 steps gives the reel the same five positions, 0 to 4, that the waveform
    // buttons step through.
    reel->setMaxValue(4.0f);
    reel->setSteps(4);
    for (uint32_t id : {113u, 114u, 115u, 118u, 116u, 117u})
        place(*panel, new GUI::VaneSwitchControl(), id, Rect(150, 0, 160, 10));
    bind(lfo, panel);
    expectModulatorGoesToItsControls(*panel, COMP::LFOMidUI::eTarget);
    COMP::ParameterBase* waveform = lfo->getAudio()->findParameterByName("Waveform");
    // Starting at 0 makes the previous button cross the lower end, and the next button then
    // crosses the upper end from 4 back to 0.
    waveform->setValue(0);
    EXPECT_TRUE(panel->onEventControlData(COMP::LFOMidUI::ePrevWave, nullptr));
    // Starts at a value no waveform has, so a getValue() that wrote nothing could not pass.
    int w = -1;
    waveform->getValue(w);
    EXPECT_EQ(w, 4);
    panel->onEventControlData(COMP::LFOMidUI::eNextWave, nullptr);
    waveform->getValue(w);
    EXPECT_EQ(w, 0);

    COMP::ParameterBase* polarity = lfo->getAudio()->findParameterByName("Polarity");
    polarity->setValue(true);
    // The change is passed to the panel directly, so the check doesn't depend on when a
    // notification would be delivered.
    panel->onParameterChanged(polarity);
    EXPECT_TRUE(reel->getInvert());
    polarity->setValue(false);
    panel->onParameterChanged(polarity);
    EXPECT_FALSE(reel->getInvert());
}

namespace {
// Replaces the playing position with a number the test sets, so onTimer() can be checked without
// running the sequencer. The number counts from 0.
struct StepProbe : COMP::StepSequencerMidUI {
    int readCurrentStep() override { return step; }
    int step = 0;
};
struct AnalogProbe : COMP::StepSequencer2MidUI {
    int readCurrentStep() override { return step; }
    int step = 0;
};
} // namespace

TEST_F(Panels, TheStepMarkerCoversThePlayingStepsSwitch)
{
    // Steps count from 0 here and the IDs aren't in one run, so they can't be computed by adding
    // an offset. Steps outside 0 to 15, such as -1 and 16, fall back to 124, the first step's
    // switch.
    const struct {
        int step;
        uint32_t control;
    } table[] = {{0, 124}, {-1, 124}, {1, 125}, {3, 127}, {4, 112}, {11, 119}, {12, 121}, {15, 120}, {16, 124}};
    for (const auto& c : table)
        EXPECT_EQ(COMP::StepSequencerMidUI::markerSwitchID(c.step), c.control) << c.step;

    auto* sequencer = korvane_test::insertComponent<COMP::StepSequencer>(db);
    auto* panel = new StepProbe();
    placeModulation(*panel, 3);
    // stepSwitchID() counts from 1, unlike markerSwitchID(). Step n lies at x = 20n and is 16
    // wide, so a marker's rectangle tells which step it covers.
    for (int step = 1; step <= 16; ++step)
        place(*panel, new GUI::VaneSwitchControl(), COMP::StepSequencerMidUI::stepSwitchID(step),
              Rect(step * 20, 50, step * 20 + 16, 66));
    // Starts at 5 by 5, so the checks below also show that the marker takes over the switch's
    // size.
    auto* marker = place(*panel, new QZ::XGL::LabelControl(), 8, Rect(0, 0, 5, 5));
    bind(sequencer, panel);
    expectModulatorGoesToItsControls(*panel, 3);
    EXPECT_NE(static_cast<GUI::VaneSwitchControl*>(panel->getControl(125))->getParameter(), nullptr);
    // Index 5 is the sixth switch: 6 * 20 = 120, so the marker must span 120 to 136.
    panel->step = 5;
    panel->onTimer(0);
    EXPECT_EQ(marker->getPosition(), Rect(120, 50, 136, 66)); // "Step 6"
    // Going back to index 0 shows that the marker follows a sequence that starts over.
    panel->step = 0;
    panel->onTimer(0);
    EXPECT_EQ(marker->getPosition(), Rect(20, 50, 36, 66)); // "Step 1"
}

TEST_F(Panels, TheAnalogMarkerSitsSixPixelsRightOfTheStepsSlider)
{
    auto* sequencer = korvane_test::insertComponent<COMP::StepSequencer2>(db);
    auto* panel = new AnalogProbe();
    placeModulation(*panel, 3);
    for (int step = 1; step <= 16; ++step)
        place(*panel, new GUI::VaneSelectorControl(), COMP::StepSequencer2MidUI::stepSliderID(step),
              Rect(step * 20, 50, step * 20 + 10, 120));
    // Its size and height on the panel differ from the sliders', which shows that this marker
    // moves sideways without being resized, unlike the one in the other sequencer.
    auto* marker = place(*panel, new QZ::XGL::LabelControl(), 8, Rect(0, 130, 4, 134));
    bind(sequencer, panel);
    expectModulatorGoesToItsControls(*panel, 3);
    panel->step = 2;
    panel->onTimer(0);
    EXPECT_EQ(marker->getPosition(), Rect(66, 130, 70, 134)); // "Step 3" at 60
    // Index 20 is past the last step, so the marker returns to the first slider: 20 + 6 = 26.
    panel->step = 20;
    panel->onTimer(0);
    EXPECT_EQ(marker->getPosition().x1, 26);
}

namespace {
// Supplies the play position that onTimer() hands to the editor as its cursor.
struct EnvelopeProbe : COMP::MultiStepEnvelopeMidUI {
    float readPlayPosition() override { return position; }
    float position = -1.0f;
};
} // namespace

TEST_F(Panels, TheEnvelopePanelShowsZoomsAndCommitsEveryEdit)
{
    auto* envelope = korvane_test::insertComponent<COMP::MultiStepEnvelope>(db);
    auto* panel = new EnvelopeProbe();
    placeModulation(*panel, COMP::MultiStepEnvelopeMidUI::eTarget);
    auto* editor = place(*panel, new GUI::MultiStepEnvelope(), 3, Rect(10, 10, 410, 150));
    for (uint32_t id : {18u, 20u, 21u, 22u})
        place(*panel, new QZ::XGL::ValueEditControl(), id, Rect(420, 0, 470, 14));
    for (uint32_t id : {19u, 47u, 52u, 53u})
        place(*panel, new GUI::HintSwitch(), id, Rect(420, 20, 470, 34));
    for (uint32_t id : {6u, 48u, 50u, 118u})
        place(*panel, new GUI::VaneSwitchControl(), id, Rect(420, 40, 430, 50));
    auto* count = place(*panel, new QZ::XGL::LabelControl(), 123, Rect(420, 60, 470, 74));
    auto* time = place(*panel, new QZ::XGL::LabelControl(), 125, Rect(420, 80, 470, 94));
    bind(envelope, panel);
    expectModulatorGoesToItsControls(*panel, COMP::MultiStepEnvelopeMidUI::eTarget);
    auto& data = static_cast<COMP::MultiStepEnvelopeAU*>(envelope->getAudio())->getEnvelopeData();
    // Comparing addresses shows that the editor works on the audio unit's own envelope, so its
    // edits need no copying back.
    ASSERT_EQ(editor->getEnvelopeData(), &data);
    // Breakpoint 1 is selected and read below, so the test stops here if it doesn't exist.
    ASSERT_GT(data.breakPoints.size(), 1u);

    editor->setSelection(1);
    panel->updateDisplays();
    EXPECT_EQ(count->getText(), std::to_string(data.breakPoints.size()));
    char expected[32];
    // Built with the format the display is expected to use, two decimals, so a time of 12.5 reads
    // "12.50".
    std::snprintf(expected, sizeof expected, "%3.2f", double(data.getAbsoluteTime(1)));
    EXPECT_EQ(time->getText(), expected);

    // Zooming in multiplies the scale by two thirds, 3 to about 2, and zooming out by 1.5, back to
    // about 3. The two factors cancel, so a pair of clicks restores the view.
    editor->setDataScale(3.0f);
    panel->onEventControlData(COMP::MultiStepEnvelopeMidUI::eZoomIn, nullptr);
    EXPECT_FLOAT_EQ(editor->getDataScale(), 3.0f * 0.6666667f);
    panel->onEventControlData(COMP::MultiStepEnvelopeMidUI::eZoomOut, nullptr);
    EXPECT_FLOAT_EQ(editor->getDataScale(), 3.0f * 0.6666667f * 1.5f);
    // The button toggles, so the check compares with the state found here and doesn't assume a
    // default.
    const bool grid = data.gridMode;
    panel->onEventControlData(COMP::MultiStepEnvelopeMidUI::eGrid, nullptr);
    EXPECT_EQ(data.gridMode, !grid);

    panel->position = 123.0f;
    panel->onTimer(0);
    EXPECT_FLOAT_EQ(editor->getCursorPosition(), 123.0f);

    // A moved loop edge is committed like any edit: the sound is modified.
    QZ::VANE::DB::SoundDatabase& sound = *db.getSoundDatabase();
    // Cleared first, so the flag read below can't be left over from the grid change or an earlier
    // step.
    sound.setEditBufferModified(false);
    // 3 is the ID the editor was placed with, which is how the panel knows the event's sender.
    EXPECT_TRUE(panel->onControlEvent(3, GUI::MultiStepEnvelope::eLoopChanged, nullptr));
    EXPECT_TRUE(sound.isEditBufferModified());
}

}  // namespace ModifierPanels_test
