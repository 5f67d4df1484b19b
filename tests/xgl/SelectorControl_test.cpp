// The selector: the step grid, drags, clicks and turns, the wheel and its
// edit, keys, reset gestures, the knob frame and slider handle on screen,
// refused ranges, and every record version.
#include "ControlTestKit.h"

#include "xgl/src/Controls/GenericControl_XGL.h"
#include "xgl/src/Controls/SelectorControl_XGL.h"

#include <cmath>

namespace SelectorControl_test {

using namespace xgl_test;
using Sel = SelectorControl;

namespace {

// Fixture that connects a form, a selector and an event log: make places the selector and
// registers the log as its listener, so a test can compare the control's value, the events it sent
// and, after draw, its pixels. Mouse input usually goes through the form, which has to route it,
// while wheel and key hand their event straight to the control.
struct Selector : FormSurface {
    // The listener is added last, so nothing the position or behaviour setters might report lands
    // in the log. Tests that make one selector per case take it out again with
    // form.removeControl(1).
    Sel* make(const Rect& rect, Sel::eBehaviour behaviour = Sel::eDrag)
    {
        auto* s = place(new Sel);
        s->setPosition(rect);
        s->setBehaviour(behaviour);
        s->addEventListener(&log);
        return s;
    }
    bool wheel(Sel& s, int32_t delta, uint32_t modifiers = 0)
    {
        QZ::UIA::MouseWheelEventData data;
        data.delta = delta;
        data.modifiers = modifiers;
        return s.sendEvent(QZ::UIA::eEvtMouseWheel, &data);
    }
    // The modifier bits travel in the same word as the key code, as in kUp | kShift, so there is
    // no separate modifier argument as in wheel.
    bool key(Sel& s, uint32_t code)
    {
        QZ::UIA::KeyDownEventData data;
        data.key = code;
        return s.sendEvent(QZ::UIA::eEvtKeyDown, &data);
    }
    // Lives as long as the fixture, so a test that loops over cases and inspects it has to clear
    // it for each case.
    ReportLog<SelectorEventData> log;
};

} // namespace

TEST_F(Selector, ValuesLieOnTheStepGrid)
{
    const struct {
        uint32_t steps;
        float minimum, maximum, norm;
        uint32_t index;
        float value;
    } cases[] = {
        {4, 0, 1, 0.6f, 2, 0.5f},
        {4, 0, 1, 1.0f, 4, 1.0f},
        {10, -20, 20, 0.26f, 3, -8.0f},
        {1, 0, 1, -0.4f, 0, 0.0f},
        {5, 10, 0, 0.2f, 1, 8.0f},
    };
    for (const auto& c : cases) {
        Sel s;
        // The minimum has to go first: for the falling range, a maximum of 0 would meet the
        // default minimum of 0 and be refused as an equal bound.
        s.setMinValue(c.minimum);
        s.setMaxValue(c.maximum);
        s.setSteps(c.steps);
        // The share may lie outside 0 to 1: -0.4 asks for a value under the minimum, which is held
        // at index 0.
        s.setValue(c.minimum + (c.maximum - c.minimum) * c.norm);
        EXPECT_EQ(s.getIndex(), c.index) << c.steps << " " << c.norm;
        EXPECT_NEAR(s.getValue(), c.value, 1e-5) << c.steps << " " << c.norm;
    }
}

// One selector goes through the rows in turn, and after each refused call all five settings are
// compared, so a setter that changes a neighbouring field on its way to refusing is caught as
// well.
TEST_F(Selector, StepsOfZeroEqualBoundsAndNonNumbersAreRefused)
{
    Sel s;
    s.setMinValue(-1);
    s.setSteps(8);
    // With 8 steps from -1 to 1 a step is 0.25, so 0.5 is a grid point and reads back unchanged.
    s.setValue(0.5f);
    const struct {
        const char* what;
        std::function<void()> set;
    } refusals[] = {
        {"steps 0", [&] { s.setSteps(0); }},
        {"minimum at the maximum", [&] { s.setMinValue(1); }},
        {"maximum at the minimum", [&] { s.setMaxValue(-1); }},
        {"NaN minimum", [&] { s.setMinValue(NAN); }},
        {"NaN maximum", [&] { s.setMaxValue(NAN); }},
        {"NaN value", [&] { s.setValue(NAN); }},
        {"infinite value", [&] { s.setValue(INFINITY); }},
        {"NaN default", [&] { s.setDefaultValue(NAN); }},
    };
    for (const auto& r : refusals) {
        r.set();
        EXPECT_EQ(s.getSteps(), 8u) << r.what;
        EXPECT_EQ(s.getMinValue(), -1.0f) << r.what;
        EXPECT_EQ(s.getMaxValue(), 1.0f) << r.what;
        EXPECT_FLOAT_EQ(s.getValue(), 0.5f) << r.what;
        EXPECT_EQ(s.getDefaultValue(), 0.0f) << r.what;
    }
}

// A width of 101 gives 100 pixels of travel for the whole scale, so from the press at 20 a move to
// 70 adds 0.5. Shift cuts the same move to a fifth, 0.1. The value follows the distance from the
// press point and is clamped afterwards: starting at 0.5, 160 would be 1.9 and shows 1.0, 70 is
// exactly 1.0 and 60 gives 0.9.
TEST_F(Selector, DragsMoveByDistanceScaleAndShiftAndHoldAtTheEnds)
{
    const struct {
        const char* what;
        uint32_t modifiers;
        std::vector<int32_t> moves;
        std::vector<float> norms;
    } cases[] = {
        {"plain", 0, {70}, {0.5f}},
        {"shift", QZ::UIA::eModShift, {70}, {0.1f}},
        {"overshoot and back", 0, {120, 160, 110, 70, 60}, {1.0f, 1.0f, 1.0f, 1.0f, 0.9f}},
    };
    for (const auto& c : cases) {
        Sel* s = make(Rect(0, 0, 101, 20));
        s->setVertical(false);
        // Steps of 0.001 keep the grid from disturbing the expected values.
        s->setSteps(1000);
        // Just the overshoot case starts in the middle; the single moves start from the default
        // value at the bottom of the scale.
        if (c.moves.size() > 1)
            s->setValue(0.5f);
        click(form, 20, 10, kPress);
        for (size_t i = 0; i < c.moves.size(); ++i) {
            moveTo(form, c.moves[i], 10, c.modifiers);
            EXPECT_NEAR(s->getNormValue(), c.norms[i], 1e-5) << c.what << " move " << i;
        }
        // The release point differs from the last move on purpose of the check that follows: the
        // edit has to close wherever the button comes up.
        click(form, 0, 0, kRelease);
        EXPECT_EQ(s->getEditCount(), 0) << c.what;
        form.removeControl(1);
    }
}

// The scale lies between offsets of 8 pixels at both ends: 117 pixels run from 0 to 116, so 8 is
// 0, 108 is 1, and 33 gives (33 - 8) / 100 = 0.25. Points inside the offsets, such as 2 or 116,
// are held at the nearer end.
TEST_F(Selector, AClickSliderJumpsToThePointerInsideItsOffsets)
{
    const struct {
        int32_t x;
        float norm;
    } cases[] = {{58, 0.5f}, {8, 0.0f}, {2, 0.0f}, {108, 1.0f}, {116, 1.0f}, {33, 0.25f}};
    // The same selector serves each row, so every press starts from the value the row before left
    // behind and must depend on the pointer alone.
    Sel* s = make(Rect(0, 0, 117, 20), Sel::eClick);
    s->setVertical(false);
    s->setSteps(100);
    for (const auto& c : cases) {
        click(form, c.x, 10, kPress);
        EXPECT_NEAR(s->getNormValue(), c.norm, 1e-5) << c.x;
        click(form, c.x, 10, kRelease);
    }
}

// The angle counts as a share of a turn starting at the bottom: left is 0.25, top 0.5, right 0.75.
// Unless the full circle is on, a press on the other side of the bottom leaves the value alone, so
// 0.9 stays when the pointer points at 0.1, and 0.1 stays when it points at 0.9.
TEST_F(Selector, AKnobTurnsClockwiseFromTheBottomAndCannotCrossTheGap)
{
    // Centre at (16, 16) with no adjustment; (8, 27) lies at 0.1 of a turn.
    const struct {
        bool fullCircle;
        float before;
        int32_t x, y;
        float after;
    } cases[] = {
        {false, 0.5f, 2, 16, 0.25f},  {false, 0.5f, 16, 2, 0.5f}, {false, 0.5f, 30, 16, 0.75f},
        {false, 0.9f, 8, 27, 0.9f},   {true, 0.9f, 8, 27, 0.1f},  {false, 0.1f, 24, 27, 0.1f},
    };
    for (const auto& c : cases) {
        Sel* s = make(Rect(0, 0, 32, 32), Sel::eCircle);
        s->setCircleAdjustX(0);
        s->setCircleAdjustY(0);
        s->setFullCircle(c.fullCircle);
        s->setSteps(1000);
        // The start value decides which side of the gap the knob is on, so it has to be set before
        // the press.
        s->setValue(c.before);
        click(form, c.x, c.y, kPress);
        // The tolerance covers the grid of 0.001 and the whole-pixel points, whose angles only
        // come close to the round shares in the table.
        EXPECT_NEAR(s->getNormValue(), c.after, 0.002) << c.x << "," << c.y << " from " << c.before;
        click(form, c.x, c.y, kRelease);
        form.removeControl(1);
    }
}

// A plain wheel step adds 0.1 of the scale and one with shift the whole scale, both held at the
// end. The first step opens an edit that the later ones share, and timer events close it, since a
// wheel has no release.
TEST_F(Selector, TheWheelStepsByATenthOrTheWholeScaleAndEndsItsEditAfter25TimerEvents)
{
    Sel* s = make(Rect(0, 0, 32, 32));
    s->setSteps(100);
    s->setValue(0.5f);
    EXPECT_TRUE(wheel(*s, 1));
    EXPECT_NEAR(s->getNormValue(), 0.6f, 1e-5);
    EXPECT_TRUE(wheel(*s, 1, QZ::UIA::eModShift));
    EXPECT_EQ(s->getNormValue(), 1.0f);
    EXPECT_TRUE(wheel(*s, 1));
    EXPECT_EQ(s->getNormValue(), 1.0f);
    EXPECT_EQ(log.reports().size(), 3u); // the last step reports though nothing moved
    EXPECT_EQ(log.reports().back().value, 1.0f);

    // 25 timer events leave the edit open and the next one closes it; a change to the countdown
    // shows up on one side of this boundary or the other.
    for (int i = 0; i < 25; ++i)
        tick(*s);
    EXPECT_EQ(s->getEditCount(), 1);
    tick(*s);
    EXPECT_EQ(s->getEditCount(), 0);
    // Three steps give three value changes but a single begin and end.
    EXPECT_EQ(log.events(), (std::vector<uint32_t>{eCtlEditBegin, eCtlValueChanged, eCtlValueChanged,
                                                   eCtlValueChanged, eCtlEditEnd}));
}

// Home goes to the maximum and End to the minimum. Up and down move one step of 0.1, and page down
// moves by 1.0, from 0.5 to -0.5; page up would reach 1.5 and is held at 1. The pad key follows
// the default value mode, and in zero mode it is left unhandled when the minimum is 0. An
// unhandled key must leave the value at 0.5.
TEST_F(Selector, KeysMoveTheSelectedSelectorAlongTheGrid)
{
    constexpr uint32_t kShift = QZ::UIA::eModShift;
    enum : uint32_t { kHome = 22, kEnd = 23, kPageUp = 24, kPageDown = 25, kUp = 129, kDown = 130, kPad5 = 149 };
    const struct {
        uint32_t key;
        float minimum;
        Sel::eDefaultValueMode mode;
        bool handled;
        float value;
    } cases[] = {
        {kHome, -1, Sel::eResetToZero, true, 1.0f},
        {kEnd, -1, Sel::eResetToZero, true, -1.0f},
        {kPageUp, -1, Sel::eResetToZero, true, 1.0f},
        {kPageDown, -1, Sel::eResetToZero, true, -0.5f},
        {kUp, -1, Sel::eResetToZero, true, 0.6f},
        {kDown, -1, Sel::eResetToZero, true, 0.4f},
        {kPad5, -1, Sel::eResetToZero, true, 0.0f},
        {kPad5, 0, Sel::eResetToZero, false, 0.5f},
        {kPad5, -1, Sel::eNoReset, false, 0.5f},
        {kPad5, -1, Sel::eDoubleClickDefault, true, 0.3f},
        {kUp | kShift, -1, Sel::eResetToZero, true, 0.6f},
        {65, -1, Sel::eResetToZero, false, 0.5f},
    };
    for (const auto& c : cases) {
        // Without this the reports of an earlier case would satisfy the checks below.
        log.log.clear();
        Sel* s = make(Rect(0, 0, 32, 32));
        s->setMinValue(c.minimum);
        // 20 steps over -1 to 1 and 10 steps over 0 to 1 both make a step of 0.1, so 0.5 and the
        // default 0.3 are grid points in either range.
        s->setSteps(c.minimum < 0 ? 20 : 10);
        s->setValue(0.5f);
        s->setDefaultValue(0.3f);
        s->setDefaultValueMode(c.mode);
        s->setKeyboard(true);
        s->setSelected(true);
        EXPECT_EQ(key(*s, c.key), c.handled) << c.key;
        EXPECT_NEAR(s->getValue(), c.value, 1e-5) << c.key;
        if (c.handled) {
            // Stops the test on an empty log, where size() - 2 in the next check would wrap around
            // to a huge index.
            ASSERT_FALSE(log.reports().empty());
            // The entry before the last has to name the key press as the event that caused it.
            EXPECT_EQ(log.log[log.log.size() - 2].uiaEvent, uint32_t(QZ::UIA::eEvtKeyDown));
        }
        form.removeControl(1);
    }
    // The keyboard setting alone is not enough: a selector that is not selected leaves the key
    // unhandled.
    Sel unselected;
    unselected.setKeyboard(true);
    EXPECT_FALSE(key(unselected, kHome));
}

// A double click that resets nothing is a press like any other: it grabs
// the control for a drag (an open edit until the release).
TEST_F(Selector, ResetGesturesRestoreZeroOrTheDefault)
{
    // The edits column is the edit count right after the click, before the release. A reset leaves
    // no edit open, and neither do the rows in which button 2 resets nothing. The right click mode
    // answers to the press, not to the release.
    const struct {
        Sel::eDefaultValueMode mode;
        uint32_t button, action, modifiers;
        float value;
        int edits;
    } cases[] = {
        {Sel::eResetToZero, 1, kDoubleClick, 0, 0.0f, 0},
        {Sel::eNoReset, 1, kDoubleClick, 0, 0.5f, 1},
        {Sel::eDoubleClickDefault, 1, kDoubleClick, 0, 0.25f, 0},
        {Sel::eDoubleClickDefault, 2, kDoubleClick, 0, 0.5f, 0},
        {Sel::eCommandDefault, 2, kPress, QZ::UIA::eModCommand, 0.25f, 0},
        {Sel::eCommandDefault, 2, kPress, 0, 0.5f, 0},
        {Sel::eRightClickDefault, 2, kPress, 0, 0.25f, 0},
        {Sel::eRightClickDefault, 2, kRelease, 0, 0.5f, 0},
    };
    for (const auto& c : cases) {
        Sel* s = make(Rect(0, 0, 32, 32));
        s->setMinValue(-1);
        // A step of 0.25 puts both 0.5 and the default 0.25 on the grid, so rounding cannot blur
        // which of them was restored.
        s->setSteps(8);
        s->setValue(0.5f);
        s->setDefaultValue(0.25f);
        s->setDefaultValueMode(c.mode);
        // Sent straight to the control rather than through the form. The click counts as handled
        // in each row, including those that change nothing.
        EXPECT_TRUE(click(*s, 5, 5, c.action, c.button, c.modifiers));
        EXPECT_FLOAT_EQ(s->getValue(), c.value) << c.mode << " " << c.button << " " << c.action;
        EXPECT_EQ(s->getEditCount(), c.edits) << c.mode << " " << c.button << " " << c.action;
        click(*s, 5, 5, kRelease, c.button, 0);
        EXPECT_EQ(s->getEditCount(), 0);
        form.removeControl(1);
    }
}

// With 10 steps and 11 frames the index is the frame number. The fitted knob is 32 pixels high,
// which gives 31 pixels of travel: 31 up is the whole scale, 15 up is 0.48 and lands on index 5
// after the release, and 40 up is held at frame 10.
TEST_F(Selector, AKnobShowsTheFrameOfItsValueAfterADragAndItsRelease)
{
    auto strip = makeStrip(32, 32, 11);
    const struct {
        int32_t dy;
        uint32_t frame;
    } cases[] = {{-31, 10}, {-15, 5}, {0, 0}, {-40, 10}};
    for (const auto& c : cases) {
        Sel* s = make(Rect(40, 40, 100, 100));
        s->setAnimation(true);
        s->setSteps(10);
        s->setExternalPicture(strip.get());
        // Taking the picture shrinks the 60 by 60 rectangle to one frame and keeps its top left
        // corner.
        EXPECT_EQ(s->getPosition(), Rect(40, 40, 72, 72));
        click(form, 56, 60, kPress);
        moveTo(form, 56, 60 + c.dy);
        click(form, 56, 60 + c.dy, kRelease);
        draw();
        // One pixel near the first corner and the last one inside must show the frame, while
        // column 72 is already outside because right edges are exclusive.
        EXPECT_EQ(pixel(41, 41), frameColor(c.frame)) << c.dy;
        EXPECT_EQ(pixel(71, 71), frameColor(c.frame)) << c.dy;
        EXPECT_EQ(pixel(72, 71), kSurfaceColor) << c.dy;
        form.removeControl(1);
    }
}

// The handle is 20 pixels high in a slider from 20 to 120. At 0 its top is 120 - 20 = 100; at 1 it
// is 21 and not 20, so the travel is 79 pixels.
TEST_F(Selector, ASliderHandleRestsOnTheBottomAtZeroAndOnePixelBelowTheTopAtOne)
{
    // Two frames: the second is the look while disabled, used once setDisabledPicture is on.
    auto handle = makeStrip(10, 20, 2);
    Sel* s = make(Rect(50, 20, 80, 120));
    s->setDisabledPicture(true);
    s->setExternalPicture(handle.get());
    // The width shrinks to that of the picture, while the height stays because it is the length of
    // the slider.
    EXPECT_EQ(s->getPosition(), Rect(50, 20, 60, 120));
    const struct {
        float value;
        bool enabled;
        int32_t top;
        uint32_t frame;
    } cases[] = {{0, true, 100, 0}, {1, true, 21, 0}, {1, false, 21, 1}};
    for (const auto& c : cases) {
        s->setValue(c.value);
        s->setEnable(c.enabled);
        int32_t x = 0, y = 0;
        s->getSliderPosition(x, y);
        EXPECT_EQ(y, c.top) << c.value;
        draw();
        EXPECT_EQ(pixel(55, c.top), frameColor(c.frame)) << c.value;
        EXPECT_EQ(pixel(55, c.top + 19), frameColor(c.frame)) << c.value;
        EXPECT_EQ(pixel(55, c.top - 1), kSurfaceColor) << c.value;
    }
}

// The handle moves from rows 100 to 120 up to rows 21 to 41, so the bounds must run from 21 to
// 120. A repaint of the whole control would start at 20 and fail.
TEST_F(Selector, AMovedHandleInvalidatesOnlyTheStripItSweeps)
{
    auto handle = makeStrip(10, 20, 1);
    Sel* s = make(Rect(50, 20, 60, 120));
    s->setExternalPicture(handle.get());
    // Placing the control and giving it a picture may leave areas pending; they are fetched and
    // reset here so that the region read later comes from setValue alone.
    Region scratch;
    form.getInvalidRegion(scratch, 0);
    form.resetInvalidRegion();
    s->setValue(1.0f);
    Region invalid;
    ASSERT_TRUE(form.getInvalidRegion(invalid, 0));
    EXPECT_EQ(invalid.getBounds(), Rect(50, 21, 60, 120));
}

// With 2 steps the grid is 0, 0.5 and 1. The drag of 30 out of 100 pixels stands at 0.3 while it
// lasts, and losing the capture must leave it there, where snapping would give 0.5. The edit still
// has to end, or the listener would wait for a close that does not come.
TEST_F(Selector, ALostCaptureEndsTheEditWithoutSnapping)
{
    Sel* s = make(Rect(0, 0, 101, 20));
    s->setVertical(false);
    s->setSteps(2);
    click(form, 0, 10, kPress);
    moveTo(form, 30, 10);
    QZ::UIA::EventData lost;
    form.sendEvent(eTkCaptureLost, &lost);
    EXPECT_NEAR(s->getNormValue(), 0.3f, 1e-5);
    EXPECT_EQ(s->getEditCount(), 0);
    EXPECT_FALSE(s->hasMouseCapture());
    EXPECT_EQ(log.events().back(), uint32_t(eCtlEditEnd));
}

// A field missing from the record shows up here only if its value differs from the default of a
// fresh selector, so keep that in mind when changing a value or adding a field.
TEST_F(Selector, TheNewestRecordKeepsEveryField)
{
    Sel out;
    out.setMinValue(-12);
    out.setMaxValue(6);
    out.setSteps(36);
    out.setAnimation(true);
    out.setVertical(false);
    out.setKeyboard(true);
    out.setBehaviour(Sel::eCircle);
    out.setDragScale(2);
    out.setClickOffset(3);
    out.setCircleAdjustX(-4);
    out.setFullCircle(true);
    out.setShiftFactor(0.5f);
    out.setDefaultValue(-3);
    out.setDefaultValueMode(Sel::eRightClickDefault);
    out.setPictureID(901);
    out.setBackgroundColor(0xFF112233);
    Record record;
    ASSERT_TRUE(out.write(record.out));
    Sel in;
    ASSERT_TRUE(in.read(record.in()));
    EXPECT_EQ(in.getMinValue(), -12.0f);
    EXPECT_EQ(in.getMaxValue(), 6.0f);
    EXPECT_EQ(in.getSteps(), 36u);
    EXPECT_TRUE(in.getAnimation());
    EXPECT_FALSE(in.getVertical());
    EXPECT_TRUE(in.getKeyboard());
    EXPECT_EQ(in.getBehaviour(), Sel::eCircle);
    EXPECT_EQ(in.getDragScale(), 2.0f);
    EXPECT_EQ(in.getClickOffset(), 3u);
    EXPECT_EQ(in.getCircleAdjustX(), -4);
    EXPECT_TRUE(in.getFullCircle());
    EXPECT_EQ(in.getShiftFactor(), 0.5f);
    EXPECT_EQ(in.getDefaultValue(), -3.0f);
    EXPECT_EQ(in.getDefaultValueMode(), Sel::eRightClickDefault);
    EXPECT_EQ(in.getPictureID(), 901u);
    EXPECT_EQ(in.getBackgroundColor(), 0xFF112233u);
}

namespace {

// The fields of versions 8 and 9 after the version word: range -1..1 in 4
// steps, picture 55, animation off, circle adjust (3, 4), then the mode
// word (9) or the circular flag (8), full circle, vertical, disabled
// picture, click offset 6, then drag scale 2 (9) or the drag flag (8).
void writeOld89(QZ::GP::MemoryStream& s, uint32_t version, uint32_t mode, float minimum = -1, uint32_t steps = 4)
{
    s.writeF32(minimum);
    s.writeF32(1);
    s.writeU32(steps);
    s.writeU32(55);
    s.writeBoolean(false);
    // A word the comment above does not list; left out, the circle adjust and everything after it
    // would be read from the wrong place.
    s.writeU32(0);
    s.writeS32(3);
    s.writeS32(4);
    // From here the two layouts differ: version 9 stores a word where version 8 stores a boolean,
    // and the drag field at the end differs in the same manner.
    if (version == 9)
        s.writeU32(mode);
    else
        s.writeBoolean(mode != 0);
    s.writeBoolean(true);
    s.writeBoolean(true);
    s.writeBoolean(true);
    s.writeU32(0);
    s.writeU32(6);
    if (version == 9)
        s.writeF32(2);
    else
        s.writeBoolean(false);
}

// Starts a record the way the selector's read expects it, with the generic control's part first
// and then the version word. The caller appends the fields of that version to out.
struct OldSelector : Record {
    explicit OldSelector(uint32_t version)
    {
        GenericControl().write(out);
        out.writeU32(version);
    }
};

} // namespace

// Modes 0 and 1 are click, 2 and 3 drag, 4 circle; the odd ones are horizontal. The body stores
// vertical as true in each case, so rows 1 and 3 also prove that the mode outranks that flag. Mode
// 5 is refused.
TEST_F(Selector, Version9ModesGiveBehaviourAndDirection)
{
    const struct {
        uint32_t mode;
        bool reads;
        Sel::eBehaviour behaviour;
        bool vertical;
    } cases[] = {
        {0, true, Sel::eClick, true},  {1, true, Sel::eClick, false}, {2, true, Sel::eDrag, true},
        {3, true, Sel::eDrag, false},  {4, true, Sel::eCircle, true}, {5, false, Sel::eDrag, true},
    };
    for (const auto& c : cases) {
        OldSelector record(9);
        writeOld89(record.out, 9, c.mode);
        Sel in;
        ASSERT_EQ(in.read(record.in()), c.reads) << c.mode;
        // A refused record has nothing further to compare; the last two columns of that row are
        // fillers.
        if (!c.reads)
            continue;
        EXPECT_EQ(in.getBehaviour(), c.behaviour) << c.mode;
        EXPECT_EQ(in.getVertical(), c.vertical) << c.mode;
        EXPECT_EQ(in.getMinValue(), -1.0f);
        EXPECT_EQ(in.getSteps(), 4u);
        EXPECT_EQ(in.getPictureID(), 55u);
        EXPECT_EQ(in.getClickOffset(), 6u);
        EXPECT_EQ(in.getDragScale(), 2.0f);
        EXPECT_EQ(in.getCircleAdjustY(), 4);
        EXPECT_TRUE(in.getFullCircle());
        EXPECT_TRUE(in.getDisabledPicture());
    }
}

TEST_F(Selector, Versions7And8ConvertTheirFlags)
{
    {
        OldSelector record(8);
        // Mode 1 sets the circular flag, but the animation is off in this body, so the cleared
        // drag flag decides and gives a click slider.
        writeOld89(record.out, 8, 1);
        Sel in;
        ASSERT_TRUE(in.read(record.in()));
        EXPECT_EQ(in.getBehaviour(), Sel::eClick); // a slider without drag
        EXPECT_EQ(in.getPictureID(), 55u);
    }
    {
        // Version 7, animation with circular turning: picture 21 and 30
        // steps are the animation's; the slider's 22 and 9 are ignored.
        OldSelector record(7);
        const uint32_t words[] = {1, 0, 21, 0, 30, 0, 0, 0, 5, 6, 0, 0, 0, 0, 0,
                                  1, 1, 22, 0, 0, 1, 9, 7, 0, 1};
        // Version 7 stores its flags as whole words too, unlike the booleans of version 8.
        for (uint32_t w : words)
            record.out.writeU32(w);
        Sel in;
        // Version 7 brings no range, so this minimum has to survive the read.
        in.setMinValue(-2);
        ASSERT_TRUE(in.read(record.in()));
        EXPECT_TRUE(in.getAnimation());
        EXPECT_EQ(in.getBehaviour(), Sel::eCircle);
        EXPECT_TRUE(in.getVertical());
        EXPECT_EQ(in.getPictureID(), 21u);
        EXPECT_EQ(in.getSteps(), 30u);
        EXPECT_EQ(in.getMinValue(), -2.0f);
        EXPECT_EQ(in.getCircleAdjustX(), 5);
        EXPECT_EQ(in.getClickOffset(), 7u);
        EXPECT_TRUE(in.getDisabledPicture());
    }
}

// The body is a version 9 one in every row, whatever the version word says, so 6 and 13 differ
// from a readable record in that word alone. Equal bounds arise from a minimum of 1, because
// writeOld89 writes 1 as the maximum.
TEST_F(Selector, RecordsOutsideTheVersionsOrWithAnUnsoundRangeAreRefused)
{
    const struct {
        const char* what;
        uint32_t version;
        float minimum;
        uint32_t steps;
    } cases[] = {
        {"version 6", 6, -1, 4},   {"version 13", 13, -1, 4},       {"steps 0", 9, -1, 0},
        {"equal bounds", 9, 1, 4}, {"NaN minimum", 9, NAN, 4},
    };
    for (const auto& c : cases) {
        OldSelector record(c.version);
        writeOld89(record.out, 9, 2, c.minimum, c.steps);
        Sel in;
        // Neither -5 nor 3 occurs in the records, so a read that stored some fields before
        // refusing would be noticed.
        in.setMinValue(-5);
        in.setSteps(3);
        EXPECT_FALSE(in.read(record.in())) << c.what;
        EXPECT_EQ(in.getMinValue(), -5.0f) << c.what;
        EXPECT_EQ(in.getSteps(), 3u) << c.what;
    }
}

// The outline needs both an automation ID other than -1 and a state other than none. It covers the
// edge pixels, while (41, 41), one pixel further in, still shows the frame.
TEST_F(Selector, AnAutomatedKnobWearsItsOutlineOverItsFrame)
{
    auto strip = makeStrip(32, 32, 11);
    // This switch belongs to the class and not to one control, so it outlasts the test unless the
    // last line turns it off. The checks are EXPECTs, which do not return early; an ASSERT in the
    // loop could skip that line.
    Control::useDefaultAutomationDrawCallback(true);
    const struct {
        int32_t automationID;
        Control::eAutomationState state;
        bool outlined;
    } cases[] = {
        {5, Control::eAutomationYellow, true},
        {5, Control::eAutomationNone, false},
        {-1, Control::eAutomationYellow, false},
    };
    for (const auto& c : cases) {
        Sel* s = make(Rect(40, 40, 72, 72));
        s->setAnimation(true);
        s->setExternalPicture(strip.get());
        s->setAutomationID(c.automationID);
        s->setAutomationState(c.automationID, c.state);
        draw();
        EXPECT_EQ(pixel(40, 40) != frameColor(0), c.outlined) << c.automationID << " " << c.state;
        EXPECT_EQ(pixel(71, 55) != frameColor(0), c.outlined) << c.automationID << " " << c.state;
        EXPECT_EQ(pixel(41, 41), frameColor(0));
        form.removeControl(1);
    }
    Control::useDefaultAutomationDrawCallback(false);
}

}  // namespace SelectorControl_test
