// The level monitor: level and peak frames from a strip with a run of
// peak frames, repaints only when a frame changes, a range of 0, and its
// records.
#include "ControlTestKit.h"

#include "xgl/src/Controls/GenericControl_XGL.h"
#include "xgl/src/Controls/LevelMonitorControl_XGL.h"

namespace LevelMonitorControl_test {

using namespace xgl_test;

namespace {

// A strip of 12 frames of 8 x 20 whose last `peaks` frames are see-through
// except their top row, so the top row tells the peak frame and the bottom
// row the level frame.
std::unique_ptr<Picture> makeMeterStrip(uint32_t peaks)
{
    // Frames lie one below the other with 8 pixels to a row, so pixel (x, y) of frame f is at (f *
    // 20 + y) * 8 + x. `peaks` must not exceed 12, because 12 - peaks is unsigned and would wrap.
    // With 0 the loop does not run and all frames stay opaque.
    auto strip = makeStrip(8, 20, 12);
    for (uint32_t f = 12 - peaks; f < 12; ++f)
        for (int32_t y = 1; y < 20; ++y)
            for (int32_t x = 0; x < 8; ++x)
                strip->getData()[(int32_t(f) * 20 + y) * 8 + x] = 0;
    // The zeros written above have to count as transparent, or a peak frame would hide the level
    // frame under it.
    strip->setAlphaChannel(true);
    return strip;
}

struct LevelMonitor : FormSurface {
    LevelMonitorControl* make(uint32_t peaks)
    {
        // Assigning the new strip destroys the previous one, so a monitor that still points to the
        // old strip has to leave the form before the next call.
        strip = makeMeterStrip(peaks);
        auto* m = place(new LevelMonitorControl);
        m->setPosition(Rect(20, 20, 100, 100));
        m->setNumPeakPictures(peaks);
        m->setExternalPicture(strip.get());
        return m;
    }
    std::unique_ptr<Picture> strip;
};

} // namespace

TEST_F(LevelMonitor, LevelAndPeakPickTheirFramesAndShowOneOverTheOther)
{
    LevelMonitorControl* m = make(2);
    EXPECT_EQ(m->getPosition(), Rect(20, 20, 28, 40));
    EXPECT_EQ(m->getNumLevelPictures(), 10u);
    // 128 of 255 lands on level frame 5 of 0 to 9, and a level of 300 stops at the last frame.
    // Peaks 127 and 128 sit on either side of the switch between the two peak frames. With a range
    // of 0, a level of 0 gives the first frame and a level of 5 the last. All cases share one
    // monitor, so each sets all three values.
    const struct {
        uint32_t level, peak, range;
        uint32_t levelFrame, peakFrame;
    } cases[] = {
        {255, 255, 255, 9, 1}, {128, 0, 255, 5, 0}, {300, 127, 255, 9, 0},
        {0, 128, 255, 0, 1},   {5, 0, 0, 9, 0},      {0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        m->setRange(c.range);
        m->setLevel(c.level);
        m->setPeak(c.peak);
        EXPECT_EQ(m->getCurLevelPicture(), c.levelFrame) << c.level << "/" << c.range;
        EXPECT_EQ(m->getCurPeakPicture(), c.peakFrame) << c.peak << "/" << c.range;
        draw();
        // y 39 is the bottom row, where the peak frame is see-through. y 20 is the top row, where
        // it covers the level frame. The peak frames follow the ten level frames in the strip,
        // hence 10 + peakFrame.
        EXPECT_EQ(pixel(22, 39), frameColor(c.levelFrame)) << c.level;
        EXPECT_EQ(pixel(22, 20), frameColor(10 + c.peakFrame)) << c.peak;
    }
}

TEST_F(LevelMonitor, PeakCountsAtTheEdges)
{
    const struct {
        uint32_t peaks;
        uint32_t levelFrames;
        uint32_t bottomColor;
    } cases[] = {{0, 12, frameColor(11)}, {12, 0, kSurfaceColor}};
    // Without peak frames all 12 frames serve the level and 255 shows frame 11. With 12 peak
    // frames none is left for the level, and the form shows through the bottom row.
    for (const auto& c : cases) {
        LevelMonitorControl* m = make(c.peaks);
        m->setLevel(255);
        EXPECT_EQ(m->getNumLevelPictures(), c.levelFrames) << c.peaks;
        draw();
        EXPECT_EQ(pixel(22, 39), c.bottomColor) << c.peaks;
        // The monitor goes before the next make() replaces the strip it points to.
        form.removeControl(1);
    }
}

TEST_F(LevelMonitor, OnlyAChangedFrameRepaints)
{
    LevelMonitorControl* m = make(2);
    m->getAndClearInvalidAspects();
    const struct {
        uint32_t level;
        bool repaints;
    } steps[] = {{128, true}, {128, false}, {130, false}, {255, true}};
    // 130 is a new level but still picks frame 5, as 128 did, so nothing is repainted; 255 moves
    // on to frame 9.
    for (const auto& s : steps) {
        m->setLevel(s.level);
        EXPECT_EQ(m->getAndClearInvalidAspects() != 0, s.repaints) << s.level;
    }
}

TEST_F(LevelMonitor, RecordsOfVersions2And3)
{
    {
        LevelMonitorControl out;
        out.setPictureID(44);
        out.setRange(100);
        out.setNumPeakPictures(3);
        Record record;
        ASSERT_TRUE(out.write(record.out));
        LevelMonitorControl in;
        ASSERT_TRUE(in.read(record.in()));
        EXPECT_EQ(in.getPictureID(), 44u);
        EXPECT_EQ(in.getRange(), 100u);
        EXPECT_EQ(in.getNumPeakPictures(), 3u);
    }
    {
        Record record;
        GenericControl().write(record.out);
        // The version comes first, then the picture ID as the third word, the peak count as the
        // seventh and the range as the eighth. The values 45, 4 and 200 differ so that a field
        // read from the wrong place shows up.
        for (uint32_t w : {2u, 0u, 45u, 0u, 0u, 0u, 4u, 200u, 0u})
            record.out.writeU32(w);
        LevelMonitorControl in;
        ASSERT_TRUE(in.read(record.in()));
        EXPECT_EQ(in.getPictureID(), 45u);
        EXPECT_EQ(in.getNumPeakPictures(), 4u);
        EXPECT_EQ(in.getRange(), 200u);
    }
    // 1 and 4 are the nearest numbers on either side of the two accepted versions.
    for (uint32_t version : {1u, 4u}) {
        Record record;
        GenericControl().write(record.out);
        record.out.writeU32(version);
        LevelMonitorControl in;
        EXPECT_FALSE(in.read(record.in())) << version;
    }
}

}  // namespace LevelMonitorControl_test
