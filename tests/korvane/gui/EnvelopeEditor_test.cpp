// The envelope editor: adding and deleting breakpoints with the right
// button, the breakpoint, start-handle, loop-edge, slope and scroll drags,
// the fit and the zoom limits, the loop's repair, and chosen pixels of
// points, curve, loop and cursor.
#include "AssignRig.h"

#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelope_GUI.h"

namespace EnvelopeEditor_test {

using namespace assign_test;
using QZ::VANE::COMP::MultiStepEnvelopeData;
using QZ::VANE::GUI::MultiStepEnvelope;

namespace {

// Area (6, 3)-(202, 103) without the ruler: 10 ms per pixel, so time t is at
// x = t / 10 + 6; level v at y = 102 - 99 (v + 1) / 2.
struct Envelope : RegionPool {
    Envelope()
    {
        data.breakPoints = {{100, 1.0f, 0.5f, false}, {200, 0.5f, 0.5f, false}, {200, 0.0f, 0.5f, false}};
        data.loopStart = 0;
        data.loopEnd = 1;
        data.dataScale = 10.0f;
        data.dataPos = 0.0f;
        data.gridMode = false;
        data.slideMode = true;
        editor.setStyles(MultiStepEnvelope::eLoop | MultiStepEnvelope::eStartHandle | MultiStepEnvelope::eCursor);
        editor.setPosition(Rect(0, 0, 206, 107));
        editor.setEnvelopeData(&data);
        editor.addEventListener(&log);
    }
    struct Log : ControlListener {
        bool onControlEvent(uint32_t, uint32_t event, ControlEventData*) override
        {
            events.push_back(event);
            return true;
        }
        std::vector<uint32_t> take()
        {
            std::vector<uint32_t> out;
            out.swap(events);
            return out;
        }
        std::vector<uint32_t> events;
    } log;
    std::vector<float> absoluteTimes() const
    {
        std::vector<float> out;
        for (int32_t i = 0; i < int32_t(data.breakPoints.size()); ++i)
            out.push_back(editor.getBreakPointAbsTime(i));
        return out;
    }
    void drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        click(editor, x0, y0, kPress);
        moveTo(editor, x1, y1);
        click(editor, x1, y1, kRelease);
    }
    MultiStepEnvelopeData data;
    MultiStepEnvelope editor;
};

const std::vector<uint32_t> kStructureEvents = {100013, 100012, 100001};

} // namespace

TEST_F(Envelope, ARightClickBetweenBreakpointsSplitsTheSegment)
{
    EXPECT_TRUE(click(editor, 46, 20, kPress, 2)); // 400 ms
    ASSERT_EQ(data.breakPoints.size(), 4u);
    EXPECT_EQ(absoluteTimes(), (std::vector<float>{100, 300, 400, 500}));
    EXPECT_EQ(editor.getSelection(), 2);
    EXPECT_EQ(log.take(), kStructureEvents);
    // Beyond the end: the distance from the last breakpoint.
    click(editor, 106, 20, kPress, 2); // 1000 ms
    EXPECT_FLOAT_EQ(data.breakPoints.back().time, 500.0f);
}

TEST_F(Envelope, AddingAndDeletingStopAtTheLimitsButAlwaysReport)
{
    data.breakPoints.assign(255, {1.0f, 0.0f, 0.5f, false});
    click(editor, 150, 20, kPress, 2);
    EXPECT_EQ(data.breakPoints.size(), 255u);
    EXPECT_EQ(log.take(), (std::vector<uint32_t>{100001}));
    data.breakPoints = {{100, 1.0f, 0.5f, false}, {200, 0.5f, 0.5f, false}, {200, 0.0f, 0.5f, false}};
    click(editor, 16, 3, kPress, 2); // on breakpoint 0 with three left
    EXPECT_EQ(data.breakPoints.size(), 3u);
    EXPECT_EQ(log.take(), (std::vector<uint32_t>{100001}));
}

TEST_F(Envelope, DeletingKeepsTheLaterTimesAndMovesTheLoopDown)
{
    data.breakPoints.insert(data.breakPoints.begin() + 1, {100, 0.0f, 0.5f, false}); // 100, 200, 400, 600
    data.loopStart = 1;
    data.loopEnd = 2;
    const int32_t y = editor.yOfLevel(0.0f);
    click(editor, 26, y, kPress, 2); // breakpoint 1 at 200 ms
    ASSERT_EQ(data.breakPoints.size(), 3u);
    EXPECT_EQ(absoluteTimes(), (std::vector<float>{100, 400, 600}));
    EXPECT_EQ(data.loopStart, 0); // repaired: the loop keeps a segment
    EXPECT_EQ(data.loopEnd, 1);
    EXPECT_EQ(log.take(), kStructureEvents);
}

TEST_F(Envelope, DraggingInFixedModeShortensTheNextSegment)
{
    editor.setEditMode(MultiStepEnvelope::eFixed);
    const int32_t y = editor.yOfLevel(0.5f);
    drag(36, y, 46, y); // breakpoint 1 from 300 to 400 ms
    EXPECT_EQ(absoluteTimes(), (std::vector<float>{100, 400, 500}));
    drag(46, y, 76, y); // would pass breakpoint 2: it stays, its segment 1 ms
    EXPECT_EQ(absoluteTimes(), (std::vector<float>{100, 499, 500}));
    editor.setEditMode(MultiStepEnvelope::eSlide);
    drag(56, editor.yOfLevel(0.0f), 66, editor.yOfLevel(0.0f)); // slide: moves alone
    EXPECT_FLOAT_EQ(editor.getBreakPointAbsTime(2), 600.0f);
}

TEST_F(Envelope, TheStartHandleChangesOnlyTheLastLevel)
{
    const auto before = absoluteTimes();
    drag(6, editor.yOfLevel(0.0f), 30, editor.yOfLevel(1.0f));
    EXPECT_FLOAT_EQ(data.breakPoints.back().level, 1.0f);
    EXPECT_EQ(absoluteTimes(), before);
    EXPECT_FLOAT_EQ(data.breakPoints[0].level, 1.0f);
    EXPECT_FLOAT_EQ(data.breakPoints[1].level, 0.5f);
}

TEST_F(Envelope, ALoopEndDraggedOntoTheLastBreakpointComesBack)
{
    data.breakPoints.push_back({200, 0.0f, 0.5f, false}); // 100, 300, 500, 700
    // The loop end at breakpoint 1 (x 36), dragged onto the last (x 76).
    drag(36, 90, 76, 90);
    EXPECT_EQ(data.loopStart, 0);
    EXPECT_EQ(data.loopEnd, 2);
    EXPECT_EQ(log.take().front(), 100013u);
}

TEST_F(Envelope, SlopeHandlesBendUpwardForRisingAndFallingSegments)
{
    // Segment 1 falls (1.0 to 0.5): its handle lies at x 26.
    const float falling = data.breakPoints[1].slope;
    drag(26, 50, 26, 40);
    EXPECT_FLOAT_EQ(data.breakPoints[1].slope, falling - 0.1f);
    // Segment 0 rises from the last level (0) to 1.0: its handle at x 11.
    const float rising = data.breakPoints[0].slope;
    drag(11, 50, 11, 40);
    EXPECT_FLOAT_EQ(data.breakPoints[0].slope, rising + 0.1f);
}

TEST_F(Envelope, DoubleClickFitsAndZoomStaysInItsRange)
{
    data.dataPos = 300.0f;
    click(editor, 100, 50, kDoubleClick);
    EXPECT_FLOAT_EQ(editor.getDataScale(), 500.0f / 195.0f);
    EXPECT_FLOAT_EQ(editor.getDataPos(), 0.0f);
    EXPECT_EQ(log.take(), (std::vector<uint32_t>{100014}));
    editor.setDataScale(0.01f);
    EXPECT_FLOAT_EQ(editor.getDataScale(), 0.1f);
    editor.setDataScale(5e6f);
    EXPECT_FLOAT_EQ(editor.getDataScale(), 999999.0f);
    editor.setToOptimalZoom();
    EXPECT_FLOAT_EQ(editor.getDataScale(), 500.0f / 196.0f);
}

TEST_F(Envelope, TheLoopIsRepairedToEndBeforeTheLastBreakpoint)
{
    const struct {
        int32_t start, end;
        int32_t wantStart, wantEnd;
        bool changed;
    } table[] = {
        {0, 1, 0, 1, false}, {1, 0, 0, 1, true}, {0, 2, 0, 1, true}, {1, 1, 0, 1, true}, {-3, 1, 0, 1, true},
    };
    for (const auto& c : table) {
        data.loopStart = c.start;
        data.loopEnd = c.end;
        EXPECT_EQ(editor.checkLoopIntegrity(), c.changed) << c.start << " " << c.end;
        EXPECT_EQ(data.loopStart, c.wantStart) << c.start << " " << c.end;
        EXPECT_EQ(data.loopEnd, c.wantEnd) << c.start << " " << c.end;
    }
}

TEST_F(Envelope, AnAreaOnePixelHighHasOneLevel)
{
    editor.setPosition(Rect(0, 0, 206, 8)); // area 3..4
    EXPECT_FLOAT_EQ(editor.levelAt(3), -1.0f);
    EXPECT_FLOAT_EQ(editor.levelAt(-100), -1.0f);
}

TEST_F(Envelope, PointsCurveLoopAndCursorAreDrawn)
{
    editor.setCursorPosition(250.0f); // x 31
    Picture surface;
    surface.setSize(206, 107, true);
    surface.clear(0xFF000000);
    editor.onDraw(surface, Region(Rect(0, 0, 206, 107)));
    const int32_t y1 = editor.yOfLevel(1.0f);
    EXPECT_EQ(surface.getPixel(16 - 3, y1), MultiStepEnvelope::kCurveColor); // the square of breakpoint 0
    EXPECT_EQ(surface.getPixel(31, 80), MultiStepEnvelope::kCursorColor);
    EXPECT_EQ(surface.getPixel(36, 95), MultiStepEnvelope::kLoopColor); // the loop end's line
    EXPECT_EQ(surface.getPixel(16, 95), MultiStepEnvelope::kShortLoopColor); // a one-segment loop
    EXPECT_EQ(surface.getPixel(100, (3 + 103) / 2), MultiStepEnvelope::kGridColor); // the zero line
    // The straight segment from 1.0 at x 16 to 0.5 at x 36 passes y(0.75) at x 26.
    const uint32_t onCurve = surface.getPixel(26, editor.yOfLevel(0.75f));
    EXPECT_NE(onCurve, 0xFF000000u);
}

}  // namespace EnvelopeEditor_test
