// The level meters: ballistics, the peak lamp, segment drawing in both
// orientations and in bipolar mode, each class's pictures and sizes, and
// the modulation meter's own feed.
#include "ControlsRig.h"

#include "src/components/Framework/Modulator_COMP.h"
#include "src/gui/Controls/CPULevelMeter_GUI.h"
#include "src/gui/Controls/CompressorMeter_GUI.h"
#include "src/gui/Controls/HorizPedalLevelMeter_GUI.h"
#include "src/gui/Controls/HorizontalLevelMeter_GUI.h"
#include "src/gui/Controls/LoopMachineLevelMeter_GUI.h"
#include "src/gui/Controls/ModulationLevelMeter_GUI.h"
#include "src/gui/Controls/PedalCompressorMeter_GUI.h"
#include "src/gui/Controls/PedalLevelMeter_GUI.h"
#include "src/gui/Controls/TitleBarLevelMeter_GUI.h"

#include <cmath>
#include <limits>
#include <typeinfo>

namespace LevelMeter_test {

using namespace controls_test;
using namespace QZ::VANE::GUI;
using namespace xgl_test;

namespace {

// Six different colours, one for each picture a meter can draw, so reading back a single pixel
// tells which picture was painted there.
constexpr uint32_t kOff = 0xFF101010;
constexpr uint32_t kOn = 0xFF00C000;
constexpr uint32_t kHighOff = 0xFF301010;
constexpr uint32_t kHighOn = 0xFFE00000;
constexpr uint32_t kPeakOff = 0xFF202040;
constexpr uint32_t kPeakOn = 0xFFFFFF00;

// Fixture for all the meter tests. It owns the six item pictures and hands the meters plain
// pointers to them, so a meter under test draws flat colours in place of its own pictures.
struct Meters : ControlsTest {
    // One-colour 16 x 16 pictures for the six items.
    Meters()
    {
        // The order must follow LevelMeter::eItem, because the same index selects the colour here
        // and the panel item in meter(). A swapped pair would make every pixel check below name
        // the wrong item.
        const uint32_t colours[] = {kOff, kOn, kHighOff, kHighOn, kPeakOff, kPeakOn};
        for (uint32_t i = 0; i < LevelMeter::eItemCount; ++i)
            pictures[i] = makeStrip(16, 16, 1), pictures[i]->clear(colours[i]);
    }
    template <class T>
    T* meter(const Rect& rect)
    {
        // Builds a meter of the wanted class, gives it its position and the six test pictures,
        // then places it under ID 9. The ID is the same for each meter, which is why the bipolar
        // test removes control 9 before it makes the next one.
        auto* m = new T();
        m->setPosition(rect);
        for (uint32_t i = 0; i < LevelMeter::eItemCount; ++i)
            m->getPanelItem(LevelMeter::eItem(i)).setExternalPicture(pictures[i].get());
        return place(m, 9);
    }
    std::unique_ptr<Picture> pictures[LevelMeter::eItemCount];
};

} // namespace

TEST_F(Meters, TheLevelRisesAtOnceAndFallsToZeroInThirtyCalls)
{
    LevelMeter m;
    m.setLevel(1.0f);
    EXPECT_EQ(m.getLevel(), 1.0f);
    int calls = 0;
    // The bound of 100 calls ends the loop even if the level never reaches zero; the count check
    // below then fails instead of the test hanging.
    while (m.getLevel() > 0.0f && calls < 100) {
        m.setLevel(0.0f);
        ++calls;
        // One call may take off at most 1/30, so the first zero after a full level still shows
        // about 0.9667.
        if (calls == 1) {
            EXPECT_NEAR(m.getLevel(), 1.0f - 1.0f / 30.0f, 1e-6);
        }
    }
    EXPECT_EQ(calls, 30);
}

TEST_F(Meters, InputsOutsideTheRangeAreLimited)
{
    // Too large a finite input is limited to 1, but infinity and NaN both show 0. A tiny positive
    // value such as 5e-12 also counts as silence.
    const struct {
        float in;
        float shown;
    } cases[] = {
        {5e-12f, 0.0f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {0.5f, 0.5f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const auto& c : cases) {
        PedalLevelMeter m; // no fall limit: shows each input as it is
        // Starts from 0.3 so that an expected 0 proves the second input was taken; a new meter
        // would show 0 without having done anything.
        m.setLevel(0.3f);
        m.setLevel(c.in);
        EXPECT_EQ(m.getLevel(), c.shown) << c.in;
    }
}

TEST_F(Meters, APeakIsHeldFor66CallsAfterTheLastLoudLevel)
{
    LevelMeter m;
    // 0.94 lies just under the default peak threshold of 0.95 and 0.96 just over it, so only the
    // second call may start the hold.
    m.setLevel(0.94f);
    EXPECT_EQ(m.getPeakHold(), 0);
    m.setLevel(0.96f);
    EXPECT_EQ(m.getPeakHold(), 66);
    int calls = 0;
    // Each silent call takes one off the hold. The first of them lowers the level to no less than
    // 0.96 - 1/30, about 0.927, which is already below the threshold, so the falling level does
    // not start the hold again.
    while (m.getPeakHold() > 0) {
        m.setLevel(0.0f);
        ++calls;
    }
    EXPECT_EQ(calls, 66);
    // A pedal meter has no peak lamp, so even full level leaves its hold at zero.
    PedalLevelMeter pedal;
    pedal.setLevel(1.0f);
    EXPECT_EQ(pedal.getPeakHold(), 0);
}

// A meter fed a level that lights the same segments is not drawn again; a
// level that moves the lit length is.
TEST_F(Meters, OnlyALevelThatMovesTheLitSegmentsIsDrawnAgain)
{
    // Each row is judged against the one before it, so the order matters. On 100 pixels with
    // 2-pixel segments, 0.5 lights 25 segments and 0.5001 still 25, while 0.6 lights 30. 5e-12
    // counts as 0, and 2.0 is limited to the 1.0 already shown.
    const struct {
        float level;
        bool drawn;
    } steps[] = {
        {0.5f, true}, {0.5001f, false}, {0.5f, false}, {0.6f, true}, {0.6f, false},
        {0.0f, true}, {5e-12f, false}, {0.0f, false}, {1.0f, true}, {2.0f, false},
    };
    auto* m = meter<PedalLevelMeter>(Rect(0, 0, 10, 100));
    // Placing the meter may already have marked it for drawing. The marks are cleared here so that
    // the first row sees only its own change.
    m->getAndClearInvalidAspects();
    for (const auto& step : steps) {
        m->setLevel(step.level);
        // Reading the marks also clears them, which keeps one step from leaking into the next.
        EXPECT_EQ(m->getAndClearInvalidAspects() != 0, step.drawn) << step.level;
    }
}

TEST_F(Meters, EachClassHasItsPicturesSizesAndThresholds)
{
    constexpr int32_t N = LevelMeter::kNoPicture;
    // One row of expected defaults: picture numbers in eItem order, orientation, segment height
    // and width, lamp height and width, lamp present, the high and peak thresholds, the largest
    // fall per call, and bipolar mode.
    struct Row {
        const char* name;
        std::unique_ptr<LevelMeter> meter;
        int32_t pics[6];
        bool vertical;
        int32_t h, w, ph, pw;
        bool lamp;
        float high, peak, interval;
        bool bipolar;
    };
    // Levels end at 1, so a threshold of 2 or 100 can never be reached and switches that zone or
    // lamp off. An interval of 1 lets the level fall all the way in one call, where 1/30 needs
    // thirty. CompressorMeter uses LevelMeter's off and on pictures the other way round: 243 for
    // off and 241 for on.
    Row rows[] = {
        {"LevelMeter", std::make_unique<LevelMeter>(), {241, 243, 241, 242, 241, 244}, true, 2, 2, 4, 4, true, 0.72f, 0.95f, 1 / 30.f, false},
        {"HorizontalLevelMeter", std::make_unique<HorizontalLevelMeter>(), {604, 605, 604, 606, 604, 607}, false, 2, 2, 4, 4, true, 0.72f, 0.95f, 1 / 30.f, false},
        {"CPULevelMeter", std::make_unique<CPULevelMeter>(), {608, 606, 608, 606, 608, 606}, false, 2, 2, 4, 4, true, 0.72f, 0.95f, 1 / 30.f, false},
        {"TitleBarLevelMeter", std::make_unique<TitleBarLevelMeter>(), {610, 648, 610, 611, 615, 612}, false, 2, 2, 8, 8, true, 0.72f, 0.95f, 1 / 30.f, false},
        {"LoopMachineLevelMeter", std::make_unique<LoopMachineLevelMeter>(), {N, 7, N, N, N, N}, false, 2, 2, 4, 4, true, 100, 100, 1 / 30.f, false},
        {"PedalLevelMeter", std::make_unique<PedalLevelMeter>(), {241, 3, 241, 3, 241, 3}, true, 2, 2, 4, 4, false, 0.72f, 0.95f, 1, false},
        {"HorizPedalLevelMeter", std::make_unique<HorizPedalLevelMeter>(), {N, 906, N, N, N, N}, false, 7, 2, 4, 4, false, 2, 2, 1, false},
        {"CompressorMeter", std::make_unique<CompressorMeter>(), {243, 241, 243, 241, 243, 241}, true, 2, 2, 0, 0, false, 0.72f, 0.95f, 1 / 30.f, false},
        {"PedalCompressorMeter", std::make_unique<PedalCompressorMeter>(), {934, N, 934, N, 934, N}, true, 2, 11, 2, 11, false, 0.72f, 2, 1 / 30.f, false},
        {"ModulationLevelMeter", std::make_unique<ModulationLevelMeter>(), {N, 170, N, N, N, N}, false, 11, 2, 4, 4, true, 100, 100, 1, true},
    };
    for (const Row& r : rows) {
        const LevelMeter& m = *r.meter;
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(m.getPicID(LevelMeter::eItem(i)), r.pics[i]) << r.name << " item " << i;
        EXPECT_EQ(m.isOrientationVertical(), r.vertical) << r.name;
        EXPECT_EQ(m.getItemHeight(), r.h) << r.name;
        EXPECT_EQ(m.getItemWidth(), r.w) << r.name;
        EXPECT_EQ(m.getPeakItemHeight(), r.ph) << r.name;
        EXPECT_EQ(m.getPeakItemWidth(), r.pw) << r.name;
        EXPECT_EQ(m.hasPeakLamp(), r.lamp) << r.name;
        EXPECT_FLOAT_EQ(m.getHighLevel(), r.high) << r.name;
        EXPECT_FLOAT_EQ(m.getPeakLevel(), r.peak) << r.name;
        EXPECT_FLOAT_EQ(m.getUpdateIntervall(), r.interval) << r.name;
        EXPECT_EQ(m.getBiPolar(), r.bipolar) << r.name;
        // Each class is registered under its name.
        std::unique_ptr<QZ::XGL::Control> made(QZ::XGL::Control::createObject(r.name));
        // Stops the test on a null object, because the typeid line below dereferences it.
        ASSERT_NE(made, nullptr) << r.name;
        // typeid of the dereferenced objects gives their dynamic types, so a base class registered
        // under a derived name would fail here.
        EXPECT_EQ(typeid(*made), typeid(m)) << r.name;
    }
}

TEST_F(Meters, ATallMeterDrawsWholeSegmentsFromTheBottom)
{
    // 101 pixels of 2-pixel segments: 50 segments, the top row undrawn.
    LevelMeter* m = meter<LevelMeter>(Rect(10, 10, 20, 111));
    // Levels are limited to 1, so a high line at 2 leaves the whole bar to the plain pictures.
    m->setHighLevel(2.0f); // no high zone here
    m->setLevel(0.5f);
    draw();
    EXPECT_EQ(pixel(15, 10), kPeakOff);                  // the lamp covers the top rows
    EXPECT_EQ(pixel(15, 110), kOn);                      // the bottom segment
    // Half level lights 25 segments, which are rows 61 to 110. Row 61 is the top of the 25th
    // segment, and row 59 belongs to the 26th, which stays off.
    EXPECT_EQ(pixel(15, 111 - 50), kOn);                 // the level line's segment
    EXPECT_EQ(pixel(15, 111 - 52), kOff);                // above it
    // Lowering the threshold below the current level is not enough by itself here: the level is
    // sent again so that 0.5 is compared with 0.4 and lights the lamp.
    m->setPeakLevel(0.4f);
    m->setLevel(0.5f);
    draw();
    EXPECT_EQ(pixel(15, 10), kPeakOn);
    LevelMeter* bare = meter<LevelMeter>(Rect(30, 10, 40, 111));
    // Without a picture for the unlit lamp nothing covers the top rows, so the row left over by
    // the segments can be seen.
    bare->getPanelItem(LevelMeter::ePeakOff).setExternalPicture(nullptr);
    draw();
    EXPECT_EQ(pixel(35, 10), kSurfaceColor); // the odd row above the 50 segments
    // Row 11 starts the 50th segment. This meter keeps the default high line of 0.72 and has had
    // no level, so its top segment shows the unlit high picture.
    EXPECT_EQ(pixel(35, 11), kHighOff);
}

TEST_F(Meters, TheHighZoneUsesItsOwnPictures)
{
    // With 100 rows, the high line at 0.72 is 72 rows up and the level at 0.9 is 90 rows up. The
    // three reads at 2, 80 and 96 rows up fall below both, between them and above both. The last
    // is row 14, just under the 4-pixel lamp.
    LevelMeter* m = meter<LevelMeter>(Rect(10, 10, 20, 110)); // 100 px
    m->setLevel(0.9f);
    draw();
    EXPECT_EQ(pixel(15, 108), kOn);     // below the high line (72 px up)
    EXPECT_EQ(pixel(15, 110 - 80), kHighOn); // lit, above the high line
    EXPECT_EQ(pixel(15, 110 - 96), kHighOff); // above the level line
}

TEST_F(Meters, ABipolarHorizontalMeterLightsFromTheCentre)
{
    // 200 pixels in 2-pixel segments put the centre at x 100. The segment just left of it, 98 and
    // 99, is lit in all three cases, so a level of 0.5 shows as a thin centre mark rather than
    // nothing.
    const struct {
        float level;
        int32_t lit[2]; // first and last lit x
    } cases[] = {
        {1.0f, {98, 199}},
        {0.0f, {0, 99}},
        {0.5f, {98, 99}},
    };
    for (const auto& c : cases) {
        ModulationLevelMeter* m = meter<ModulationLevelMeter>(Rect(0, 10, 200, 21)); // centre line 100
        m->setLevel(c.level);
        draw();
        for (int32_t x = 0; x < 200; x += 1) {
            const bool lit = pixel(x, 15) == kOn;
            EXPECT_EQ(lit, x >= c.lit[0] && x <= c.lit[1]) << c.level << " at x " << x;
            // Stops at the first wrong column; one misplaced edge could otherwise report up to 200
            // failures.
            if (lit != (x >= c.lit[0] && x <= c.lit[1]))
                break;
        }
        // Takes the meter off the form so the next case is drawn alone and can use ID 9 again.
        form.removeControl(9);
    }
}

TEST_F(Meters, TheModulationMeterFeedsItselfFromItsModulator)
{
    QZ::VANE::COMP::Modulator lfo;
    ModulationLevelMeter* m = meter<ModulationLevelMeter>(Rect(10, 10, 110, 21));
    tick(*m);
    EXPECT_EQ(m->getLevel(), 0.0f); // no modulator yet
    m->setModulator(&lfo);
    // The modulator's range of -1 to 1 is mapped to 0 to 1: -1 gives 0, 0 gives the centre 0.5,
    // and 0.5 gives 0.75. The step from 1 straight to 0 works in one tick because this meter has
    // no slow fall.
    for (float value : {1.0f, -1.0f, 0.0f, 0.5f}) {
        lfo.setValue(value);
        tick(*m);
        EXPECT_FLOAT_EQ(m->getLevel(), 0.5f + 0.5f * value) << value;
    }
    lfo.setOwnerComponent(rig.amp);
    // While the component that owns the modulator is suspended, the meter rests at the centre. The
    // value of 1 set below would otherwise show as 1, and the level left from the loop is 0.75, so
    // 0.5 can only come from this rule.
    rig.amp->suspend();
    lfo.setValue(1.0f);
    tick(*m);
    EXPECT_FLOAT_EQ(m->getLevel(), 0.5f);
}

}  // namespace LevelMeter_test
