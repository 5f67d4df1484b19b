// The range fader, the zone, the colour-fill slider, the reel and the
// resizable knob.
#include "ControlsRig.h"

#include "src/gui/Controls/ColorFillSlider_GUI.h"
#include "src/gui/Controls/MinMaxFader_GUI.h"
#include "src/gui/Controls/OneArmedBanditControl_GUI.h"
#include "src/gui/Controls/ResizableSelectorControl_GUI.h"
#include "src/gui/Controls/VaneZone_GUI.h"

#include <cmath>

namespace OtherControls_test {

using namespace controls_test;
using namespace QZ::VANE::GUI;
using namespace xgl_test;

namespace {

// The handles and the knob's picture are filled with this colour, so one pixel tells whether they
// were drawn there.
constexpr uint32_t kHandle = 0xFF4080C0;

struct Others : ControlsTest {
    // A 200-pixel fader at (0, 50) with 10 x 8 handles.
    MinMaxFader* fader()
    {
        // The fader is given a height of 20, but takes the handles' height of 8 once they are set.
        // The listener is added first, so the log holds all its reports.
        auto* f = new MinMaxFader();
        f->setPosition(Rect(0, 50, 200, 70));
        f->addEventListener(&log);
        place(f, 5);
        minHandle->clear(kHandle);
        maxHandle->clear(kHandle);
        f->setHandlePictures(minHandle.get(), maxHandle.get());
        return f;
    }
    std::unique_ptr<Picture> minHandle = makeStrip(10, 8, 1);
    std::unique_ptr<Picture> maxHandle = makeStrip(10, 8, 1);
    ReportLog<MinMaxFaderEventData> log;
};

// A strip whose rows each have their own colour, so a flip shows.
std::unique_ptr<Picture> rowStrip(int32_t w, int32_t h, uint32_t frames)
{
    auto strip = makeStrip(w, h, frames);
    // Row 1 is 0xFF030201, row 2 is 0xFF060402 and so on. The colours stay distinct up to row 85,
    // where the top channel reaches 255; a taller strip would need another formula.
    for (int32_t y = 0; y < h * int32_t(frames); ++y)
        strip->fillArea(0, y, w, 1, 0xFF000000u | uint32_t(y) * 0x030201u);
    return strip;
}

} // namespace

TEST_F(Others, AFaderRangeIsRefusedUnlessMinimumIsBelowMaximum)
{
    MinMaxFader* f = fader();
    // A refused pair resets the fader to the full range: after 0.2 to 0.6 was accepted, 0.5 to 0.5
    // shows 0 to 1. NaN fails any comparison, so it is refused too.
    const struct {
        float min, max, shownMin, shownMax;
    } cases[] = {{0.7f, 0.3f, 0, 1}, {0.2f, 0.6f, 0.2f, 0.6f}, {0.5f, 0.5f, 0, 1}, {NAN, 0.5f, 0, 1}};
    for (const auto& c : cases) {
        f->setMinMax(c.min, c.max);
        EXPECT_FLOAT_EQ(f->getMin(), c.shownMin) << c.min << " " << c.max;
        EXPECT_FLOAT_EQ(f->getMax(), c.shownMax) << c.min << " " << c.max;
    }
    // Ranges set by code send no report, so a listener can call setMinMax() without hearing
    // itself.
    EXPECT_TRUE(log.log.empty());
}

TEST_F(Others, DraggingOneHandleIntoTheOtherPushesIt)
{
    MinMaxFader* f = fader();
    EXPECT_EQ(f->getPosition().getHeight(), 8); // as high as a handle
    // One handle is 10 of 200 pixels, so 0.05 is also the least distance the two ends may have.
    EXPECT_FLOAT_EQ(f->getHandleWidth(), 0.05f);
    f->setMinMax(0.0f, 0.5f);
    // x = 3 is inside the minimum handle, which covers pixels 0 to 9 at value 0.
    click(form, 3, 52, kPress);
    ASSERT_EQ(f->getDragMode(), MinMaxFader::eDragMin);
    // The pointer passes the maximum handle and then leaves the fader's right end at 200. At each
    // stop the handles must stay one width apart and inside 0 to 1.
    for (int32_t x : {103, 180, 260, 300}) {
        moveTo(form, x, 52);
        EXPECT_GE(f->getMax() - f->getMin(), f->getHandleWidth() - 1e-6f) << x;
        EXPECT_GE(f->getMin(), 0.0f);
        EXPECT_LE(f->getMax(), 1.0f + 1e-6f);
    }
    // At the end the maximum is pushed to 1 and the minimum stops one handle before it: 1 - 0.05 =
    // 0.95.
    EXPECT_NEAR(f->getMin(), 0.95f, 1e-5);
    EXPECT_NEAR(f->getMax(), 1.0f, 1e-5);
    ASSERT_FALSE(log.reports().empty());
    EXPECT_EQ(log.log.back().uiaEvent, QZ::UIA::eEvtMouseMove);
    click(form, 300, 52, kRelease);
    EXPECT_EQ(f->getDragMode(), MinMaxFader::eNoDrag);
}

TEST_F(Others, ADoubleClickResetsTheFaderAndNotifies)
{
    MinMaxFader* f = fader();
    f->setMinMax(0.3f, 0.4f);
    click(form, 100, 55, kDoubleClick);
    EXPECT_EQ(f->getMin(), 0.0f);
    EXPECT_EQ(f->getMax(), 1.0f);
    // The setMinMax() above was silent, so this single report comes from the double click.
    ASSERT_EQ(log.reports().size(), 1u);
    EXPECT_EQ(log.reports()[0].minimum, 0.0f);
    EXPECT_EQ(log.reports()[0].maximum, 1.0f);
}

TEST_F(Others, AnInactiveFaderIgnoresClicksAndDrawsNoHandles)
{
    MinMaxFader* f = fader();
    draw();
    EXPECT_EQ(pixel(2, 52), kHandle);
    f->setLoop(false);
    // On an active fader this double click would reset the range and report it.
    click(form, 3, 52, kDoubleClick);
    EXPECT_TRUE(log.log.empty());
    draw();
    EXPECT_EQ(pixel(2, 52), kSurfaceColor);
}

TEST_F(Others, AFaderTooNarrowToDragNeverDividesByZero)
{
    MinMaxFader* f = fader();
    // The fader is now 1 pixel wide and its handles are 10, so there is no room to move them.
    f->setPosition(Rect(0, 50, 1, 58));
    // The call with true begins the drag and its result is dropped; the one with false continues
    // it. A division by zero would show there as infinity or NaN, which isfinite() rejects.
    f->calculateMinMouseDragPos(0, 52, true, 1.0f);
    const float next = f->calculateMinMouseDragPos(40, 52, false, 1.0f);
    EXPECT_TRUE(std::isfinite(next));
    f->calculateMaxMouseDragPos(0, 52, true, 1.0f);
    EXPECT_TRUE(std::isfinite(f->calculateMaxMouseDragPos(40, 52, false, 1.0f)));
}

TEST_F(Others, AZoneFillsItsSubRangeWithTheZoneColour)
{
    auto* z = place(new VaneZone(), 6);
    z->setPosition(Rect(0, 0, 200, 20));
    z->setColors(0xFFAAAAAA, 0xFF222222);
    z->setMinMax(0.25f, 0.5f);
    draw();
    // On 200 pixels, 0.25 to 0.5 is 50 to 100, with the first column included and the last
    // excluded: 50 and 99 are filled, 49 and 100 are not.
    const struct {
        int32_t x;
        uint32_t colour;
    } cases[] = {{0, 0xFFAAAAAA}, {49, 0xFFAAAAAA}, {50, 0xFF222222}, {99, 0xFF222222}, {100, 0xFFAAAAAA}};
    for (const auto& c : cases)
        EXPECT_EQ(pixel(c.x, 10), c.colour) << c.x;
    // Pixel 60 lies inside the range, so its plain colour shows that an inactive zone leaves the
    // range out.
    z->setLoop(false);
    draw();
    EXPECT_EQ(pixel(60, 10), 0xFFAAAAAAu);
}

TEST_F(Others, AColourFillSliderOnItsCentreFillsOneColumn)
{
    ColorFillSlider s;
    s.setPosition(Rect(0, 0, 101, 10));
    // An odd width gives a true middle column, 50, with 50 columns on either side.
    s.setVertical(false);
    s.setSteps(1000);
    const int32_t centre = 50;
    bool seen = false;
    for (int i = 0; i <= 1000; ++i) {
        s.setValue(float(i) / 1000.0f);
        int32_t x = 0, y = 0, from = 0, to = 0;
        s.getSliderPosition(x, y);
        s.getFillSpan(from, to);
        if (x == centre) {
            seen = true;
            EXPECT_EQ(to - from, 1);
        } else {
            // Columns between the slider and the centre: x = 60 gives 10, x = 40 gives 9. At x =
            // 49 nothing lies between, so the span is 0.
            EXPECT_EQ(to - from, x > centre ? x - centre : centre - 1 - x);
        }
    }
    // Without this the test would pass even if no value put the slider on the centre.
    EXPECT_TRUE(seen);
}

TEST_F(Others, AReelSpinsAndWrapsAtBothEnds)
{
    // Dragging 25 pixels is one position and up counts forward, so negative values raise the reel.
    // Maximum 4 makes five positions: from 2, 130 pixels up is 2 + 5.2 = 7.2, less 5 is 2.2, so 2.
    // A maximum of -1 would leave 0 positions to wrap by.
    const struct {
        float start;
        int32_t down;
        float maximum;
        int32_t value;
    } cases[] = {
        {2, -130, 4, 2}, {0, 30, 4, 4}, {3, 0, 4, 3}, {0, -25, 4, 1}, {4, -25, 4, 0},
        {2, 10, -1, 2}, // no steps: stays
        {2, 10, -5, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OneArmedBanditControl::spin(c.start, c.down, c.maximum), c.value)
            << c.start << " " << c.down << " " << c.maximum;
}

TEST_F(Others, AReelDragIsOneUndoStepAndTheReleasedReelShowsTheParameter)
{
    auto* reel = new OneArmedBanditControl();
    reel->setPosition(Rect(10, 10, 30, 30));
    reel->setMinValue(0.0f);
    reel->setMaxValue(4.0f);
    reel->setSteps(4);
    place(reel, 7);
    rig.bass()->setValue(2.0f);
    reel->setParameter(rig.bass());
    const int32_t before = rig.undo().getNumUndos();
    click(form, 20, 20, kPress);
    moveTo(form, 20, -5);   // 25 px up: one step
    moveTo(form, 20, -110); // 130 px up: 2 + 5.2 wraps to 2
    EXPECT_FLOAT_EQ(reel->getValue(), 2.0f);
    // Both moves belong to one drag, so they add a single undo step.
    EXPECT_EQ(rig.undo().getNumUndos(), before + 1);
    rig.bass()->setValue(4.0f); // automation during the drag
    // While the mouse is held the reel ignores the parameter's new value, so automation can't pull
    // it away from the user.
    tick(*reel);
    EXPECT_FLOAT_EQ(reel->getValue(), 2.0f);
    click(form, 20, -110, kRelease);
    EXPECT_FALSE(reel->hasMouseCapture());
    // On release it catches up with the parameter, which the automation had set to 4.
    EXPECT_FLOAT_EQ(reel->getValue(), 4.0f);
}

TEST_F(Others, AnInvertedReelFlipsAllButItsInsetBands)
{
    // The strip is as high as the reel, so screen row y shows picture row y - 10.
    auto strip = rowStrip(20, 40, 1);
    auto* reel = new OneArmedBanditControl();
    reel->setPosition(Rect(10, 10, 30, 50));
    reel->setAnimation(true);
    reel->setExternalPicture(strip.get());
    place(reel, 7);
    draw();
    std::vector<uint32_t> upright;
    for (int32_t y = 10; y < 50; ++y)
        upright.push_back(pixel(15, y));
    // The first 12 and last 12 rows stay upright, and the 16 between them are mirrored among
    // themselves: y = 22 shows what y = 37 showed before, entry 49 - 22 = 27.
    reel->setInvert(true, 12, 12);
    draw();
    for (int32_t y = 10; y < 50; ++y) {
        const bool band = y < 22 || y >= 38;
        const uint32_t expected = band ? upright[size_t(y - 10)] : upright[size_t(49 - y)];
        EXPECT_EQ(pixel(15, y), expected) << y;
    }
    reel->setInvert(true, 0, 0);
    draw();
    // With no bands the whole picture flips, so the top row shows the former bottom row.
    EXPECT_EQ(pixel(15, 10), upright.back());
}

TEST_F(Others, InterpolateColorBlendsEachChannel)
{
    // Halves are cut off, not rounded up: 255 * 0.5 = 127.5 gives 0x7F. A factor above 1 counts as
    // 1, so channels can't overflow or drop below 0.
    const struct {
        uint32_t a, b;
        float t;
        uint32_t out;
    } cases[] = {
        {0xFF000000, 0xFFFFFFFF, 0.5f, 0xFF7F7F7F},
        {0x10203040, 0xF0E0D0C0, 0.0f, 0x10203040},
        {0x10203040, 0xF0E0D0C0, 1.0f, 0xF0E0D0C0},
        {0x00000000, 0xFFFFFFFF, 2.0f, 0xFFFFFFFF},
        {0xFFFFFFFF, 0x00000000, 2.0f, 0x00000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResizableSelectorControl::interpolateColor(c.a, c.b, c.t), c.out) << std::hex << c.a << " " << c.t;
}

TEST_F(Others, AScaledKnobShrinksAboutItsCentreWithoutBackground)
{
    auto strip = makeStrip(20, 20, 1);
    strip->clear(kHandle);
    auto* knob = new ResizableSelectorControl();
    knob->setPosition(Rect(10, 10, 30, 30));
    knob->setAnimation(true);
    knob->setMaxValue(1.0f);
    knob->setExternalPicture(strip.get());
    place(knob, 8);
    // 20 * 0.8 = 16 pixels, leaving 2 free on each side, so the knob covers 12 to 27 in both
    // directions.
    knob->resize(0.8f);
    draw();
    const struct {
        int32_t x;
        uint32_t colour;
    } cases[] = {{11, kSurfaceColor}, {12, kHandle}, {27, kHandle}, {28, kSurfaceColor}};
    for (const auto& c : cases) {
        EXPECT_EQ(pixel(c.x, 20), c.colour) << c.x;
        EXPECT_EQ(pixel(20, c.x), c.colour) << c.x;
    }
    // Scaled to a single pixel across, the filter has nothing to spread
    // over: it draws unscaled (5 − 4 = 1 column).
    knob->setPosition(Rect(10, 10, 15, 30));
    draw();
    // Column 10 is the knob's left edge, which would show the surface if a margin were still left.
    EXPECT_EQ(pixel(10, 20), kHandle);
}

}  // namespace OtherControls_test
