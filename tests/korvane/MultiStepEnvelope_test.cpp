// The multi-step envelope: its segments, loop, release and triggers, the
// table hand-over to the audio thread, the play position, its data block
// (byte layout, short and damaged blocks, fuzzing) and its parameters.
#include "ModifierRig.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "src/components/Framework/ChunkBlockBool_COMP.h"
#include "src/components/Modulators/InputTrigger_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelopeAU_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelope_COMP.h"
#include "src/database/ChunkBlock_DB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

namespace MultiStepEnvelope_test {

using namespace korvane_test;
using QZ::VANE::COMP::EnvelopeTable;
using QZ::VANE::COMP::MultiStepEnvelopeAudioData;
using QZ::VANE::COMP::MultiStepEnvelopeData;

namespace {

// The audio data with its two tables, mirrored from the default envelope.
struct LoneEnvelope : LoneModifier<MultiStepEnvelopeAudioData> {
    // The tables have to be set before mirror(), which writes the envelope into one of them.
    // Without that call the audio side would have no segments to play.
    LoneEnvelope()
    {
        data.setTables(&tables[0], &tables[1]);
        envelope.setDefaultEnvelope();
        data.mirror(envelope);
    }
    // Ticks until the value stops changing by more than epsilon per tick or
    // the limit runs out; returns the ticks taken.
    int ticksWhile(const std::function<bool(float)>& running, int limit)
    {
        // The tick that ends the loop is not counted, so the result is the number of ticks for
        // which the condition held. The limit keeps a value that never settles from hanging the
        // test.
        int ticks = 0;
        while (ticks < limit && running(tick()))
            ++ticks;
        return ticks;
    }
    // The storage behind the pointers given to setTables: one table is read while the other is
    // free to be written.
    EnvelopeTable tables[2];
    MultiStepEnvelopeData envelope;
};

// One tick per 128 frames, about 344.5 a second; 200 ms give 68.9 and 500 ms give 172.3 ticks,
// hence the 69 and 172 used below.
constexpr float kTicksPerSecond = 44100.0f / 128.0f;

TEST(MultiStepEnvelope, DefaultEnvelopeRisesLoopsAndReleases)
{
    LoneEnvelope env;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(env.tick(), 0.0f) << "idle before the first trigger";
    env.data.doTrigger(true);
    // 200 ms to 1.0: 69 ticks, landing on the target.
    float value = 0.0f;
    for (int i = 0; i < 69; ++i)
        value = env.tick();
    EXPECT_NEAR(value, 1.0f, 1e-5f);
    // 500 ms (172 ticks) along the curve k = 0.0204 to 0.75: a fast fall first.
    std::vector<float> fall;
    // Each value is kept because the shape of the curve is checked as well as its end.
    for (int i = 0; i < 172; ++i)
        fall.push_back(env.tick());
    EXPECT_NEAR(fall.back(), 0.75f, 1e-4f);
    // A straight line from 1.0 to 0.75 would stand at about 0.875 here.
    EXPECT_LT(fall[85], 0.8f) << "the curve has done most of the fall by the middle";
    // The loop repeats segment 1, from 0.75 to 0.75.
    for (int i = 0; i < 500; ++i)
        EXPECT_NEAR(env.tick(), 0.75f, 1e-4f);
    // 500 ticks are almost three passes of 172, so the segment would have moved on by now if the
    // loop did not hold it.
    EXPECT_EQ(env.data.getCurrentSegment(), 1);
    // Releasing: 0.75 to 0 in about 275 ms.
    env.data.doTrigger(false);
    // Counts until the value is within 0.0001 of zero: 0.275 * 344.5 gives about 95 ticks, with
    // two allowed for rounding to whole ticks.
    const int ticks = env.ticksWhile([](float v) { return v > 1e-4f; }, 1000);
    EXPECT_NEAR(ticks, 0.275f * kTicksPerSecond, 2.0f);
    // Past the last breakpoint the value is exactly its level, and holds.
    for (int i = 0; i < 800; ++i)
        value = env.tick();
    // Exact equality, so the end value has to be the stored level itself and not the last result
    // of the curve.
    EXPECT_EQ(value, env.data.getActiveTable()->entries.back().target);
}

TEST(MultiStepEnvelope, RetriggerStartsFromThePresentValue)
{
    LoneEnvelope env;
    env.data.doTrigger(true);
    // 30 of the 69 ticks of the rise, so the value is caught on its way up.
    for (int i = 0; i < 30; ++i)
        env.tick();
    const float present = env.data.getValue();
    // Off and on again with no tick between, so the release never gets to lower the value before
    // the new start.
    env.data.doTrigger(false);
    env.data.doTrigger(true);
    EXPECT_EQ(env.data.getCurrentSegment(), 0);
    EXPECT_GT(env.tick(), present) << "no jump back to 0";
}

TEST(MultiStepEnvelope, RespectReleaseInsideTheLoopReleasesAtOnce)
{
    LoneEnvelope env;
    env.data.doTrigger(true);
    // 69 + 172 = 241 ticks lead into the loop, so 400 are well inside it.
    for (int i = 0; i < 400; ++i)
        env.tick();
    env.data.setRespectRelease(false);
    env.data.doTrigger(false);
    for (int i = 0; i < 400; ++i)
        EXPECT_NEAR(env.tick(), 0.75f, 1e-4f) << "without Respect Release the loop keeps looping";
    // The trigger is already low when the switch goes on, so the change of the setting alone has
    // to start the release.
    env.data.setRespectRelease(true);
    EXPECT_EQ(env.data.getNextSegment(), 2);
    const int ticks = env.ticksWhile([](float v) { return v > 1e-4f; }, 1000);
    // The release takes about 95 ticks. Waiting for the running loop pass to finish could add up
    // to 172 more.
    EXPECT_LT(ticks, 120);
}

TEST(MultiStepEnvelope, LoopOffRunsThroughIntoTheRelease)
{
    LoneEnvelope env;
    env.data.setLoopOnOff(false);
    env.data.doTrigger(true);
    // Both signs are tested, so the count ends only when the value has come to rest near zero.
    const int ticks = env.ticksWhile([](float v) { return v > 1e-4f || v < -1e-4f; }, 2000);
    EXPECT_GT(ticks, 69 + 172);
    // Rise and fall take 241 ticks and the release about 95, some 336 in all; even one extra pass
    // of the loop would break the limit of 351.
    EXPECT_LT(ticks, 69 + 172 + 110);
}

TEST(MultiStepEnvelope, PlayPosition)
{
    LoneEnvelope env;
    EXPECT_EQ(env.data.getCurrentPosition(), 0.0f) << "idle";
    env.data.doTrigger(true);
    for (int i = 0; i < 10; ++i)
        env.tick();
    // In milliseconds: one tick is 128 / 44.1 = 2.9, so ten give about 29.
    EXPECT_NEAR(env.data.getCurrentPosition(), 10.0f * 128.0f / 44.1f, 0.01f);
    // Brings the total to 281 ticks, past the 241 of the first pass and into the second. The
    // position then stays at 200 + 500 = 700 ms and does not run round with the loop.
    for (int i = 0; i < 69 + 172 + 30; ++i)
        env.tick();
    // Looping a single segment after its first pass: the cursor waits at the release.
    EXPECT_NEAR(env.data.getCurrentPosition(), 700.0f, 0.01f);
}

TEST(MultiStepEnvelope, TheMirrorNeverTouchesTheTableTheAudioThreadReads)
{
    LoneEnvelope env;
    env.tick();
    const EnvelopeTable* active = env.data.getActiveTable();
    ASSERT_NE(active, nullptr);
    // A copy of the entries, because the pointer alone would not show a change made in place.
    const std::vector<EnvelopeTable::tEntry> before = active->entries;
    // Edits mirrored twice before the audio thread's next tick.
    env.envelope.breakPoints.push_back({100.0f, -0.5f, 0.5f, false});
    env.data.mirror(env.envelope);
    env.envelope.breakPoints[0].level = 0.25f;
    env.data.mirror(env.envelope);
    // Both mirrors have to land in the other table. Switching on the second one would write into
    // the table the audio thread is still reading.
    EXPECT_EQ(env.data.getActiveTable(), active);
    ASSERT_EQ(active->entries.size(), before.size());
    EXPECT_EQ(std::memcmp(active->entries.data(), before.data(), before.size() * sizeof(before[0])), 0);
    // The swap happens in the tick, on the reading side, and not in mirror().
    env.tick();
    const EnvelopeTable* swapped = env.data.getActiveTable();
    EXPECT_NE(swapped, active);
    // The three default breakpoints and the one added; the level of 0.25 from the second mirror
    // shows that the later edit wins.
    ASSERT_EQ(swapped->count(), 4);
    EXPECT_FLOAT_EQ(swapped->entries[0].target, 0.25f);
    EXPECT_FLOAT_EQ(swapped->entries[3].start, 1.0f);
    // Fewer than two breakpoints are never mirrored.
    env.envelope.breakPoints.resize(1);
    env.data.mirror(env.envelope);
    env.tick();
    // A refused mirror leaves nothing waiting for the next tick, so the last good table stays in
    // use.
    EXPECT_EQ(env.data.getActiveTable(), swapped);
}

TEST(MultiStepEnvelope, AutoTriggerFollowsTheInputTrigger)
{
    ProductDatabase db;
    auto* envelope = insertComponent<QZ::VANE::COMP::MultiStepEnvelope>(db);
    auto* data = liveData<MultiStepEnvelopeAudioData>(envelope);
    ASSERT_NE(data, nullptr);
    param(envelope, "at")->setValue(true);
    setInputTrigger(db, 1.0f);
    // 100 ticks lie beyond the 69 of the rise, so the envelope has to be in the looped segment.
    for (int i = 0; i < 100; ++i)
        data->onControlRate();
    EXPECT_EQ(data->getCurrentSegment(), 1);
    setInputTrigger(db, 0.0f);
    data->onControlRate();
    EXPECT_EQ(data->getCurrentSegment(), 2) << "released";

    // A switched-off analyser counts as 0.
    QZ::VANE::COMP::Component* analyser = db.getSoundDatabase()->getRack()->getAmpAnalyser();
    setInputTrigger(db, 1.0f);
    // Shows first that the trigger does read 1, so the 0 after the suspension comes from the
    // suspended analyser.
    EXPECT_EQ(QZ::VANE::COMP::InputTrigger::read(*data), 1.0f);
    analyser->suspend();
    ASSERT_TRUE(analyser->isSuspended());
    EXPECT_EQ(QZ::VANE::COMP::InputTrigger::read(*data), 0.0f);
    // The input is back at 1, so a reading that ignored the suspension would see a rising edge
    // here and restart at segment 0.
    data->onControlRate();
    EXPECT_EQ(data->getCurrentSegment(), 2) << "no restart from a switched-off analyser";
    analyser->resume();
}

TEST(MultiStepEnvelope, ParametersAndModulator)
{
    ProductDatabase db;
    auto* envelope = insertComponent<QZ::VANE::COMP::MultiStepEnvelope>(db);
    expectParameters(envelope, 510051012,
                     {{"Pwr"}, {"tr", false, true, true, true}, {"L"}, {"rR"}, {"at", true, false, true}});
    EXPECT_EQ(param(envelope, "L")->getNormedValue(), 1.0f);
    EXPECT_EQ(param(envelope, "rR")->getNormedValue(), 1.0f);
    EXPECT_EQ(param(envelope, "at")->getNormedValue(), 0.0f);
    EXPECT_EQ(envelope->getAudio()->getModulators().front()->getID(), "mse");
    EXPECT_EQ(envelope->getAudio()->getModulators().front()->getName(), "Envelope");
}

std::vector<uint8_t> bytesOf(const MultiStepEnvelopeData& data)
{
    return saveToBytes([&](QZ::GP::Stream& s) { data.save(s); });
}

// Low byte first whatever the machine, so the expected bytes do not depend on how it stores
// numbers: 0xCB566362 becomes 62 63 56 CB.
void le32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Copies the bit pattern of the float and does not convert its value.
void lef(std::vector<uint8_t>& out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    le32(out, v);
}

TEST(MultiStepEnvelopeData, BlockByteForByte)
{
    MultiStepEnvelopeData data;
    data.setDefaultEnvelope();
    // These four fields are set apart from the defaults so that a field left out or written in the
    // wrong place changes the bytes.
    data.breakPoints[2].locked = true;
    data.zoomFocus = 12.5f;
    data.gridMode = false;
    data.dataPos = 250.0f;
    std::vector<uint8_t> expected;
    le32(expected, 0xCB566362u);
    le32(expected, 2);
    le32(expected, 1);                 // item version
    // Four items for each of the three breakpoints, plus eight single ones: the count, two loop
    // bounds, three floats and two bools, 20 in all.
    le32(expected, 4 * 3 + 8);         // items
    // 20 bytes of header, 4 for the count, 13 per breakpoint (three floats and a one-byte bool)
    // and 22 for the trailing fields: 85, the length of the whole block.
    le32(expected, 20 + 4 + 3 * 13 + 22); // end position
    le32(expected, 3);
    for (const auto& p : data.breakPoints) {
        lef(expected, p.time);
        lef(expected, p.level);
        lef(expected, p.slope);
        expected.push_back(p.locked ? 1 : 0);
    }
    le32(expected, 0);
    le32(expected, 1);
    lef(expected, 12.5f);
    lef(expected, 4.0f);
    expected.push_back(0);
    expected.push_back(1);
    lef(expected, 250.0f);
    EXPECT_EQ(bytesOf(data), expected);

    MultiStepEnvelopeData loaded;
    // Set to false so that the true seen after loading must come from the load.
    loaded.redraw = false;
    loadFromBytes(expected, [&](QZ::GP::Stream& s) { loaded.load(s); });
    EXPECT_EQ(bytesOf(loaded), expected);
    EXPECT_TRUE(loaded.redraw);
}

// A block written by hand: n breakpoints of (time, level, slope, locked),
// then the given trailing fields only.
void writeCraftedBlock(QZ::GP::Stream& s, uint32_t n, const std::vector<MultiStepEnvelopeData::BreakPoint>& points,
                       bool withLoop, bool withView)
{
    {
        QZ::VANE::COMP::BoolChunkBlockWrite block(&s, 1);
        // Written as given and not taken from points, so a test can claim more breakpoints than
        // follow.
        block << n;
        for (const auto& p : points) {
            block << p.time << p.level << p.slope;
            block.writeBool(p.locked);
        }
        // Both bounds lie outside a two-breakpoint envelope, one above and one below, so the
        // reader has to pull them in.
        if (withLoop)
            block << int32_t(7) << int32_t(-3);
        // These follow the loop bounds in reading order, so they belong only in a block that has
        // the bounds too.
        if (withView) {
            block << 1.0f << 2.0f;
            block.writeBool(false);
            block.writeBool(false);
            block << 3.0f;
        }
        block.endBlockWrite();
    }
}

std::vector<uint8_t> craftedBlock(uint32_t n, const std::vector<MultiStepEnvelopeData::BreakPoint>& points,
                                  bool withLoop, bool withView)
{
    return saveToBytes([&](QZ::GP::Stream& s) { writeCraftedBlock(s, n, points, withLoop, withView); });
}

TEST(MultiStepEnvelopeData, ShortBlocksKeepFieldsAndBadValuesAreRepaired)
{
    MultiStepEnvelopeData data;
    // A mark to look for later: the block carries no view fields, so the load must leave it alone.
    data.dataScale = 9.0f;
    loadFromBytes(craftedBlock(2, {{NAN, INFINITY, NAN, true}, {5.0f, 0.5f, 0.25f, false}}, true, false),
                  [&](QZ::GP::Stream& s) { data.load(s); });
    ASSERT_EQ(data.breakPoints.size(), 2u);
    // Each field has its own repair: a time that is not finite becomes 1, a level 0 and a slope
    // 0.5, while the locked flag of the same breakpoint is kept.
    EXPECT_EQ(data.breakPoints[0].time, 1.0f);
    EXPECT_EQ(data.breakPoints[0].level, 0.0f);
    EXPECT_EQ(data.breakPoints[0].slope, 0.5f);
    EXPECT_TRUE(data.breakPoints[0].locked);
    // 7 is held to the last index, 1, and -3 to 0. Each bound is limited by itself, so the start
    // may end up behind the end.
    EXPECT_EQ(data.loopStart, 1) << "held inside the breakpoints";
    EXPECT_EQ(data.loopEnd, 0);
    EXPECT_EQ(data.dataScale, 9.0f) << "a field the block does not hold keeps its value";

    // A count of 0 is valid and replaces the two breakpoints by none; it is not taken as a damaged
    // block.
    loadFromBytes(craftedBlock(0, {}, false, false), [&](QZ::GP::Stream& s) { data.load(s); });
    EXPECT_TRUE(data.breakPoints.empty());
}

TEST(MultiStepEnvelopeData, DamagedCountsAreRefusedAndLoseNothing)
{
    MultiStepEnvelopeData data;
    data.setDefaultEnvelope();
    const std::vector<uint8_t> good = bytesOf(data);
    // 4 claims just one breakpoint more than the three that follow; the others go far beyond them,
    // up to the largest 32-bit value.
    for (uint32_t n : {256u, 1000000u, 0xFFFFFFFFu, 4u}) {
        const auto bytes = craftedBlock(n, {{1.0f, 1.0f, 0.5f, false}, {1.0f, 1.0f, 0.5f, false}, {1.0f, 0.0f, 0.5f, false}}, true, true);
        EXPECT_THROW(loadFromBytes(bytes, [&](QZ::GP::Stream& s) { data.load(s); }), QZ::VANE::DB::ChunkBlockError)
            << n;
        // A refused load must leave the object as it was, so the reader may not fill the
        // breakpoints in place before it knows that the block is good.
        EXPECT_EQ(bytesOf(data), good) << n;
    }
}

TEST(MultiStepEnvelopeData, FuzzedBlocksLoadOrThrowChunkBlockError)
{
    MultiStepEnvelopeData source;
    source.setDefaultEnvelope();
    // Makes 23 breakpoints, which gives the cuts and bit flips many different fields to hit.
    for (int i = 0; i < 20; ++i)
        source.breakPoints.push_back({10.0f * i, 0.1f * (i % 10), 0.05f * (i % 20), i % 3 == 0});
    const std::vector<uint8_t> bytes = bytesOf(source);
    // Two outcomes are accepted: a ChunkBlockError, or a load whose breakpoints are finite and
    // within the limit. An exception of another type leaves the lambda and fails the test.
    const auto attempt = [](const std::vector<uint8_t>& damaged) {
        MultiStepEnvelopeData data;
        try {
            loadFromBytes(damaged, [&](QZ::GP::Stream& s) { data.load(s); });
        } catch (const QZ::VANE::DB::ChunkBlockError&) {
            return;
        }
        EXPECT_LE(data.breakPoints.size(), MultiStepEnvelopeData::kMaxBreakPoints);
        for (const auto& p : data.breakPoints) {
            EXPECT_TRUE(std::isfinite(p.time) && std::isfinite(p.level) && std::isfinite(p.slope));
        }
    };
    // Tries each shorter length, from the empty block to one missing only its last byte.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        attempt(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
    std::mt19937 random(41);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> damaged = bytes;
        // One to four flipped bits per round; the fixed seed keeps the damage the same on each
        // run.
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < flips; ++f)
            damaged[random() % damaged.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
        attempt(damaged);
    }
}

TEST(MultiStepEnvelope, LoadWithoutViewFieldsAsksToFitTheView)
{
    ProductDatabase db;
    auto* envelope = insertComponent<QZ::VANE::COMP::MultiStepEnvelope>(db);
    auto* unit = static_cast<QZ::VANE::COMP::MultiStepEnvelopeAU*>(envelope->getAudio());
    // Uses up a request that may be left from the insertion, so the one found below must come from
    // the load.
    unit->getAndResetGUIToOptimalZoom();
    // Parameters, then an older envelope block without the view fields.
    const std::vector<uint8_t> state = saveToBytes([&](QZ::GP::Stream& s) {
        // The qualified name skips the unit's own save, so only the parameters are written and the
        // crafted block can take the place of the envelope's.
        unit->QZ::VANE::COMP::ComponentAudio::save(s);
        writeCraftedBlock(s, 2, {{10.0f, 0.5f, 0.5f, false}, {20.0f, -0.5f, 0.5f, false}}, true, false);
    });
    loadFromBytes(state, [&](QZ::GP::Stream& s) { unit->load(s); });
    EXPECT_TRUE(unit->getAndResetGUIToOptimalZoom());
    // Asking clears the request, so a second call finds none.
    EXPECT_FALSE(unit->getAndResetGUIToOptimalZoom()) << "asked once";
    EXPECT_EQ(unit->getEnvelopeData().breakPoints.size(), 2u);

    // With the view fields (the editor has fitted its scale) nothing is
    // asked; the saved state round-trips.
    unit->getEnvelopeData().dataScale = 2.5f;
    const std::vector<uint8_t> saved = saveToBytes([&](QZ::GP::Stream& s) { unit->save(s); });
    loadFromBytes(saved, [&](QZ::GP::Stream& s) { unit->load(s); });
    EXPECT_FALSE(unit->getAndResetGUIToOptimalZoom());
    EXPECT_EQ(saveToBytes([&](QZ::GP::Stream& s) { unit->save(s); }), saved);
}

} // namespace

}  // namespace MultiStepEnvelope_test
