// The knob: binding and following its parameter, one undo step per drag,
// the right-click menu, the drag scale, the value hint and the ghost knob.
#include "ControlsRig.h"

#include "gp/src/Common/Registry_GP.h"
#include "src/gui/Controls/VaneSelectorControl_GUI.h"
#include "uia/src/Services/CachePicture_UIA.h"

namespace VaneSelectorControl_test {

using namespace controls_test;
using namespace QZ::VANE::GUI;
using namespace xgl_test;

namespace {

// Puts knobs through binding, dragging, right presses, hints and drawing, against a rig that
// offers parameters, an undo history and a record of opened menus. A user's change goes from the
// knob to its parameter at once and lands in the undo history, while a change of the parameter
// reaches the knob on a tick. Parameter flags and registry settings outlast a single knob, so the
// table tests reset flag bits for each case and the ghost drawing test removes its setting at the
// end. The ghost's opacity and frame number are checked through static functions, apart from
// drawing.
constexpr uint32_t kFrames = 11;

struct Knob : ControlsTest {
    // An 11-frame knob of 20 x 20 at (10, 10) on 0..10 in 10 steps.
    VaneSelectorControl* knob(uint32_t id = 1, int32_t x = 10)
    {
        auto* k = new VaneSelectorControl();
        k->setPosition(Rect(x, 10, x + 20, 30));
        k->setMinValue(0.0f);
        k->setMaxValue(10.0f);
        // Ten steps have eleven positions, 0 to 10, so each whole value has its own frame in the
        // strip.
        k->setSteps(10);
        k->setAnimation(true);
        // The knob gets a plain pointer and the fixture keeps the strip. Knobs made in one test
        // share this picture, which the ghost picture test depends on.
        k->setExternalPicture(strip.get());
        return place(k, id);
    }
    // One user change, as a drag step reports it.
    static void turn(VaneSelectorControl& k, float value)
    {
        // The event data lives on the stack and is valid for this call alone. No press is sent, so
        // turn() also changes a knob that holds no mouse capture.
        QZ::UIA::MouseMoveEventData move;
        k.setValueAndNotify(value, QZ::UIA::eEvtMouseMove, &move);
    }
    std::unique_ptr<Picture> strip = makeStrip(20, 20, kFrames);
};

} // namespace

TEST_F(Knob, BindingShowsTheParameterClampedAndTicksFollowIt)
{
    rig.bass()->setValue(4.0f);
    VaneSelectorControl* k = knob();
    k->setParameter(rig.bass());
    EXPECT_FLOAT_EQ(k->getValue(), 4.0f);
    rig.bass()->setValue(7.0f);
    // Setting the parameter pushes nothing into the knob, which still shows 4 until the tick
    // fetches the 7.
    EXPECT_FLOAT_EQ(k->getValue(), 4.0f);
    tick(*k);
    EXPECT_FLOAT_EQ(k->getValue(), 7.0f);
    const int32_t steps = rig.undo().getNumUndos();
    tick(*k);
    EXPECT_EQ(rig.undo().getNumUndos(), steps); // following makes no record
}

TEST_F(Knob, ADragThroughFiftyValuesIsOneUndoStep)
{
    rig.bass()->setValue(1.0f);
    VaneSelectorControl* k = knob();
    // On 0..10 this makes a step 0.01, finer than the 0.1 between the turns below; the ten steps
    // from knob() would be whole numbers.
    k->setSteps(1000);
    k->setParameter(rig.bass());
    const int32_t before = rig.undo().getNumUndos();
    // The last turn is 1.0 + 0.1 * 50 = 6.0, compared with a tolerance because 0.1f is not exact.
    // One undo has to lead back to 1.0, the value before the first turn, and not to 5.9.
    for (int i = 1; i <= 50; ++i)
        turn(*k, 1.0f + 0.1f * float(i));
    EXPECT_EQ(rig.undo().getNumUndos(), before + 1);
    EXPECT_EQ(rig.undo().getCurrentUndoName(), "Zeruz Amp Bass");
    EXPECT_NEAR(rig.value(rig.bass()), 6.0f, 1e-4);
    ASSERT_TRUE(rig.undoOnce());
    EXPECT_NEAR(rig.value(rig.bass()), 1.0f, 1e-4);
    ASSERT_TRUE(rig.redoOnce());
    EXPECT_NEAR(rig.value(rig.bass()), 6.0f, 1e-4);
}

TEST_F(Knob, DragsOfOneKnobMergeAndDragsOfTwoKnobsDoNot)
{
    VaneSelectorControl* bass = knob(1, 10);
    VaneSelectorControl* treble = knob(2, 40);
    bass->setParameter(rig.bass());
    treble->setParameter(rig.treble());
    const int32_t before = rig.undo().getNumUndos();
    // These are two complete drags, each with its own press and release at (15, 15), which is
    // inside the bass knob and left of the treble knob at x 40. A release does not close the undo
    // step, so the second drag joins the first.
    for (float v : {2.0f, 3.0f}) {
        click(form, 15, 15, kPress);
        turn(*bass, v);
        click(form, 15, 15, kRelease);
    }
    EXPECT_EQ(rig.undo().getNumUndos(), before + 1);
    turn(*treble, 5.0f);
    EXPECT_EQ(rig.undo().getNumUndos(), before + 2);
    EXPECT_EQ(rig.undo().getCurrentUndoName(), "Zeruz Amp Treble");
}

TEST_F(Knob, ADraggedKnobKeepsItsValueAndAgreesWithTheParameterOnRelease)
{
    VaneSelectorControl* k = knob();
    k->setParameter(rig.bass());
    click(form, 15, 15, kPress);
    // Without the capture the rest would test a knob at rest, which follows its parameter on a
    // tick, so the test stops here if it is not held.
    ASSERT_TRUE(k->hasMouseCapture());
    turn(*k, 3.0f);
    rig.bass()->setValue(8.0f); // host automation during the drag
    tick(*k);
    EXPECT_FLOAT_EQ(k->getValue(), 3.0f); // the drag keeps its own value
    click(form, 15, 15, kRelease);
    // The comparison names neither 3 nor 8: whichever value wins at the release, knob and
    // parameter must agree, and the next tick must not part them.
    EXPECT_FLOAT_EQ(k->getValue(), rig.value(rig.bass()));
    tick(*k);
    EXPECT_FLOAT_EQ(k->getValue(), rig.value(rig.bass()));
}

TEST_F(Knob, ARightPressIsAlwaysConsumedAndOpensTheMenuOnlyWhenAllowed)
{
    const struct {
        const char* what;
        bool bound;
        uint32_t flags;
        bool remote;
        bool menu;
    } cases[] = {
        {"bound, automatable, remote target", true, 0x140, true, true},
        {"not automatable", true, 0x100, true, false},
        {"not a remote target", true, 0x140, false, false},
        {"unbound", false, 0x140, true, false},
    };
    for (const auto& c : cases) {
        VaneSelectorControl* k = knob();
        // The parameter outlives the knobs of this loop, so bits 0x40, 0x80 and 0x100 are cleared
        // before the case sets its own; its other flags stay. The "not automatable" row differs
        // from the first only in lacking 0x40.
        rig.bass()->setFlags((rig.bass()->getFlags() & ~0x1C0u) | c.flags);
        if (c.bound)
            k->setParameter(rig.bass());
        k->setIsRemoteTarget(c.remote);
        rig.db.menuUI().menus.clear();
        const float value = k->getValue();
        // The press must return true even when no menu opens, and the checks below make sure that
        // it neither changes the value nor starts a drag.
        EXPECT_TRUE(click(*k, 17, 22, kPress, 2)) << c.what;
        EXPECT_EQ(rig.db.menuUI().menus.size(), c.menu ? 1u : 0u) << c.what;
        if (c.menu) {
            EXPECT_EQ(rig.db.menuUI().menus[0].parameter, rig.bass());
        }
        EXPECT_FLOAT_EQ(k->getValue(), value) << c.what;
        EXPECT_FALSE(k->hasMouseCapture()) << c.what;
        // Frees id 1, which knob() takes again in the next case.
        form.removeControl(1);
    }
}

TEST_F(Knob, TheDragScaleFollowsHeightAndTheSkinsSign)
{
    // A vertical knob gets height / 128 with the sign of the skin's scale, whose size does not
    // count: 64 high gives 0.5 for 0.2 and -0.5 for -3, and 32 high gives 0.25. A horizontal knob
    // gets 1.0 even for -3.
    const struct {
        int32_t height;
        float skinScale;
        bool vertical;
        float expected;
    } cases[] = {
        {64, -3.0f, true, -0.5f},
        {64, 0.2f, true, 0.5f},
        {32, 1.0f, true, 0.25f},
        {64, -3.0f, false, 1.0f},
    };
    for (const auto& c : cases) {
        auto* k = new VaneSelectorControl();
        k->setPosition(Rect(0, 0, 20, c.height));
        k->setVertical(c.vertical);
        k->setDragScale(c.skinScale);
        place(k);
        EXPECT_FLOAT_EQ(k->getDragScale(), c.expected) << c.height << " " << c.skinScale;
        form.removeControl(1);
    }
}

TEST_F(Knob, TheHintIsNameAndValueTextUnderTheMouseAndWhileDragged)
{
    HintManager& hints = withHints();
    VaneSelectorControl* k = knob();
    std::string text;
    EXPECT_FALSE(k->canShowHint()); // unbound, no tooltip text: nothing to tell
    EXPECT_FALSE(k->getHintText(text));
    k->setParameter(rig.bass());
    rig.bass()->setValue(5.0f);
    tick(*k);
    std::string expected;
    // The expected text comes from the parameter's own conversion, so the test does not depend on
    // how that formats a 5.
    rig.bass()->getValueToText()(rig.bass()->getNormedValue(), expected, rig.amp);
    // Under a resting mouse (the delayed hint) the bound knob tells its value.
    EXPECT_TRUE(k->canShowHint());
    ASSERT_TRUE(k->getHintText(text));
    EXPECT_EQ(text, "Bass: " + expected);
    moveTo(form, 15, 15);
    // take() also empties the log, so the next call reports just what the press added.
    EXPECT_EQ(hints.take(), "delayed delayed"); // enter, then move
    click(form, 15, 15, kPress);
    EXPECT_EQ(hints.take(), "now");
    EXPECT_EQ(hints.current, k);
    ASSERT_TRUE(k->getHintText(text));
    EXPECT_EQ(text, "Bass: " + expected);
    click(form, 15, 15, kRelease);
    EXPECT_EQ(hints.current, nullptr);
    // A tooltip the panel set comes first under the resting mouse, the
    // value on a line below it; dragging shows the value alone.
    k->setHintText("Determine barrier frequency");
    ASSERT_TRUE(k->getHintText(text));
    EXPECT_EQ(text, "Determine barrier frequency\nBass: " + expected);
    click(form, 15, 15, kPress);
    ASSERT_TRUE(k->getHintText(text));
    EXPECT_EQ(text, "Bass: " + expected);
    click(form, 15, 15, kRelease);
    k->setHintText("");
    // A value text made for a right-aligned display loses its leading blanks.
    const QZ::VANE::COMP::ValueToTextFunction plain = rig.bass()->getValueToText();
    rig.bass()->setValueToText([](float, std::string& out, QZ::VANE::COMP::Component*) { out = "  +4.0dB"; });
    ASSERT_TRUE(k->getHintText(text));
    EXPECT_EQ(text, "Bass: +4.0dB");
    rig.bass()->setValueToText(plain);
    // A knob whose panel turned hints off never asks and offers no value
    // under the mouse.
    hints.take();
    k->setHintEnabled(false);
    EXPECT_FALSE(k->canShowHint());
    moveTo(form, 16, 16);
    click(form, 16, 16, kPress);
    click(form, 16, 16, kRelease);
    // The log was emptied before the moves, so earlier hints cannot be found here. Only "delayed"
    // is ruled out; whether the press itself shows a hint is left open.
    EXPECT_EQ(hints.take().find("delayed"), std::string::npos);
}

TEST_F(Knob, TheGhostPictureIsHalfAsOpaqueCappedAndMadeOncePerPicture)
{
    // The ghost's alpha is half the source's, rounded down and capped at 125: 249 gives 124, 250
    // gives 125, and 255 would give 127 but stays at 125. The colour bits pass through unchanged.
    const uint32_t alphas[][2] = {{255, 125}, {251, 125}, {250, 125}, {249, 124}, {200, 100}, {1, 0}, {0, 0}};
    for (uint32_t i = 0; i < std::size(alphas); ++i)
        strip->getData()[i] = (alphas[i][0] << 24) | 0x123456;
    knob(1, 10);
    knob(2, 40);
    // Both knobs use the same strip, so they share one ghost. The count belongs to the class, so 1
    // also means that no ghost of an earlier knob is still counted.
    EXPECT_EQ(VaneSelectorControl::getModulationPictureCount(), 1u);
    const QZ::UIA::CachePicture* ghost = VaneSelectorControl::getModulationPicture(0);
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->hasAlphaChannel());
    EXPECT_EQ(ghost->getNumAnimations(), kFrames);
    for (uint32_t i = 0; i < std::size(alphas); ++i)
        EXPECT_EQ(ghost->getPixel(int32_t(i), 0), (alphas[i][1] << 24) | 0x123456) << alphas[i][0];
}

TEST_F(Knob, TheGhostFrameRoundsAndClamps)
{
    // The value is scaled to the last usable frame, rounded and clamped: 0.44 * 10 = 4.4 gives 4,
    // and 1.7 ends at 10. A disabled frame takes the last place, so 1.0 gives 9 and 0.5 * 9 = 4.5
    // rounds up to 5. NaN gives 0.
    const struct {
        uint32_t frames;
        bool disabledFrame;
        float m;
        uint32_t frame;
    } cases[] = {
        {11, false, 0.5f, 5}, {11, false, 0.44f, 4}, {11, false, 1.7f, 10}, {11, false, -0.3f, 0},
        {11, true, 1.0f, 9},  {11, true, 0.5f, 5},   {1, false, 1.0f, 0},   {11, false, NAN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VaneSelectorControl::ghostFrame(c.frames, c.disabledFrame, c.m), c.frame)
            << c.frames << " " << c.disabledFrame << " " << c.m;
}

TEST_F(Knob, TheGhostIsDrawnOnlyForModulatedParametersWithTheSettingOn)
{
    using QZ::GP::Registry;
    ASSERT_TRUE(Registry::init("QZ Korvane", "korvane-controls"));
    VaneSelectorControl* k = knob();
    k->setParameter(rig.bass());
    rig.bass()->setValue(0.0f);
    tick(*k);
    rig.bass()->setModulationOffset(0.5f); // ghost at frame 5, knob at frame 0
    // With the knob at frame 0, any other colour in the probed pixel must come from the ghost
    // drawn over it.
    const uint32_t ghostless = frameColor(0);
    const struct {
        const char* what;
        uint32_t flags;
        unsigned setting;
        bool ghost;
    } cases[] = {
        {"modulatable", 0x140, 1, true},
        {"setting off", 0x140, 0, false},
        {"excluded", 0x1C0, 1, false},
    };
    for (const auto& c : cases) {
        // The "excluded" row adds 0x80 to the bits of the first row, and that bit alone has to
        // suppress the ghost while the setting is on.
        rig.bass()->setFlags((rig.bass()->getFlags() & ~0x1C0u) | c.flags);
        Registry::set("ModulationVisualization", c.setting, Registry::eSetApplication);
        draw();
        EXPECT_EQ(pixel(15, 15) != ghostless, c.ghost) << c.what;
    }
    // The loop uses EXPECT, which does not leave the test, so this cleanup is reached even when a
    // case fails and the setting does not carry over into later tests.
    Registry::remove("ModulationVisualization", Registry::eSetApplication);
    Registry::deInit();
}

}  // namespace VaneSelectorControl_test
