// The Loop Machine's mode machine: the Rec/Play/Dub schedule, Stop/New and
// its delete, bar-quantised switches with Sync, auto start through the input
// gate, reverse and loop selection at the loop's end, block splitting, host
// sync, the lamps and the engine rate.
#include "HeapCallCounter.h"
#include "LoopStationRig.h"

#include "ab/src/TimeInfo_AB.h"
#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Common/CriticalSection_GP.h"
#include "gp/src/Common/Timer_GP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace LoopStationModes_test {

using namespace korvane_test;
using QZ::VANE::COMP::eLoopOverdub;
using QZ::VANE::COMP::eLoopPlay;
using QZ::VANE::COMP::eLoopRecord;
using QZ::VANE::COMP::eLoopStop;
using D = QZ::VANE::COMP::LoopStationAudioData;

namespace {

constexpr uint64_t kMS = 1000000; // timer ticks per millisecond

} // namespace

TEST(LoopStationModes, RecPlayDubStepsRecordPlayOverdubPlayAndLampsShowTheSchedule)
{
    LoopStationRig rig;
    rig.source = [](long) { return 0.25f; };
    EXPECT_EQ(rig.d.getIsEmpty(), 1.0f);
    rig.press(&D::setRecordPlayOverdub);
    // Scheduled, not yet in force.
    EXPECT_EQ(rig.d.getRecordLamp(), 0.5f);
    EXPECT_EQ(rig.d.getMode(), eLoopStop);
    rig.run(128);
    EXPECT_EQ(rig.d.getRecordLamp(), 1.0f);
    rig.run(20 * 128);
    const std::vector<QZ::VANE::COMP::eLoopStationMode> expected = {eLoopPlay, eLoopOverdub, eLoopPlay, eLoopOverdub,
                                                                     eLoopPlay};
    for (auto mode : expected) {
        rig.press(&D::setRecordPlayOverdub);
        rig.run(128);
        EXPECT_EQ(rig.d.getMode(), mode);
        EXPECT_EQ(rig.d.getScheduledMode(), mode);
        EXPECT_EQ(mode == eLoopPlay ? rig.d.getPlayLamp() : rig.d.getOverdubLamp(), 1.0f);
        EXPECT_EQ(rig.d.getRecordLamp(), 0.0f);
    }
    EXPECT_EQ(rig.d.getIsEmpty(), 0.0f);
    // A release alone changes nothing.
    rig.d.setRecordPlayOverdub(false);
    EXPECT_EQ(rig.d.getScheduledMode(), eLoopPlay);
    // Each press steps from the scheduled mode, before it takes effect.
    rig.press(&D::setRecordPlayOverdub);
    rig.press(&D::setRecordPlayOverdub);
    EXPECT_EQ(rig.d.getScheduledMode(), eLoopPlay);
    EXPECT_EQ(rig.d.getOverdubLamp(), 0.0f);
}

TEST(LoopStationModes, StopNewTwiceWithinHalfASecondDeletesTheLoop)
{
    for (const auto& [apart, deleted] : {std::pair{300ull, true}, std::pair{600ull, false}}) {
        LoopStationRig rig;
        ASSERT_GE(rig.recordLoop(4000), 3900u);
        const uint64_t t0 = QZ::GP::Timer::getCurrentTicks();
        rig.d.setStopNewAt(true, t0);
        rig.d.setStopNewAt(false, t0);
        rig.run(128);
        EXPECT_EQ(rig.d.getMode(), eLoopStop);
        EXPECT_EQ(rig.d.doesAnotherStopLeadToResetAt(t0 + apart * kMS), deleted) << apart;
        rig.d.setStopNewAt(true, t0 + apart * kMS);
        rig.run(128);
        EXPECT_EQ(rig.d.getIsEmpty(), deleted ? 1.0f : 0.0f) << apart;
        // The delete is a clear behind an undoable marker.
        if (deleted) {
            rig.press(&D::doUndo);
            rig.run(128);
            EXPECT_EQ(rig.d.getIsEmpty(), 0.0f);
        }
    }
}

TEST(LoopStationModes, SyncedStopLandsOnTheNearestBarLine)
{
    // A bar of 1000 samples (the value before any host time).
    {
        // 600 into the first bar: waits 400 samples, and the loop is one bar.
        LoopStationRig rig;
        ASSERT_EQ(rig.d.getNumSamplesPerQuantization(), 1000u);
        rig.d.setSync(true);
        rig.source = [](long) { return 0.25f; };
        rig.press(&D::setRecordPlayOverdub);
        rig.run(600, 100);
        ASSERT_EQ(rig.d.getMode(), eLoopRecord);
        rig.press(&D::setRecordPlayOverdub); // to play, on the bar
        rig.run(3 * 128);
        EXPECT_EQ(rig.d.getModeSwitchCountdown(), 16u);
        EXPECT_EQ(rig.d.getMode(), eLoopRecord);
        // The switch splits this block: 16 frames recorded, 112 played.
        rig.run(128);
        EXPECT_EQ(rig.d.getMode(), eLoopPlay);
        EXPECT_EQ(rig.d.getCurrentLoopLength(), 1000u);
        EXPECT_EQ(rig.d.getCurrentPlayPosition(), 112.0f);
    }
    {
        // 300 into a bar after more than one bar: at once, cut to whole bars.
        LoopStationRig rig;
        rig.d.setSync(true);
        rig.source = [](long) { return 0.25f; };
        rig.press(&D::setRecordPlayOverdub);
        rig.run(1300, 100);
        rig.press(&D::setStopNew);
        EXPECT_EQ(rig.d.getDelayForSwitchingMode(), 0u);
        rig.run(100);
        EXPECT_EQ(rig.d.getMode(), eLoopStop);
        EXPECT_EQ(rig.d.getCurrentLoopLength(), 1000u);
    }
    {
        // Stopped early in the first bar: the recording still ends a bar long.
        LoopStationRig rig;
        rig.d.setSync(true);
        rig.source = [](long) { return 0.25f; };
        rig.press(&D::setRecordPlayOverdub);
        rig.run(300, 100);
        rig.press(&D::setStopNew);
        rig.run(1000, 100);
        EXPECT_EQ(rig.d.getMode(), eLoopStop);
        EXPECT_EQ(rig.d.getCurrentLoopLength(), 1000u);
    }
}

TEST(LoopStationModes, AutoStartWaitsForTheInputAndSwitchingItOffReleasesTheWait)
{
    for (bool release : {false, true}) {
        LoopStationRig rig;
        rig.d.setAutoStart(true);
        rig.press(&D::setRecordPlayOverdub);
        EXPECT_EQ(rig.d.getModeSwitchCountdown(), D::kWaitForInput);
        rig.run(10 * 128);
        EXPECT_EQ(rig.d.getMode(), eLoopStop) << "silence does not start it";
        if (release) {
            rig.d.setAutoStart(false);
        } else {
            rig.source = [](long f) { return 0.2f * float(std::sin(0.05 * double(f))); };
            rig.run(128);
        }
        rig.run(2 * 128);
        EXPECT_EQ(rig.d.getMode(), eLoopRecord) << release;
    }
}

TEST(LoopStationModes, SyncedReverseAndLoopSelectWaitForTheLoopEnd)
{
    LoopStationRig rig;
    const uint32_t length = rig.recordLoop(4000);
    ASSERT_GE(length, 3900u);
    rig.d.setSync(true);
    const auto p = uint32_t(rig.d.getCurrentPlayPosition());
    rig.d.setReverse(true);
    EXPECT_EQ(rig.d.getModeSwitchCountdown(), length - p);
    EXPECT_FALSE(rig.engine().getReverse());
    rig.run(length - p - 1);
    EXPECT_FALSE(rig.engine().getReverse()) << "one sample before the end";
    rig.run(2);
    EXPECT_TRUE(rig.engine().getReverse());

    // Stopped, a reverse acts at once.
    rig.press(&D::setStopNew);
    rig.run(128);
    ASSERT_EQ(rig.d.getMode(), eLoopStop);
    rig.d.setReverse(false);
    EXPECT_FALSE(rig.engine().getReverse());

    // Selecting the other loop, which is empty, stops the machine.
    rig.press(&D::setRecordPlayOverdub);
    rig.run(128);
    ASSERT_EQ(rig.d.getMode(), eLoopPlay);
    rig.d.setSync(false);
    rig.d.doPhraseSelect(!rig.d.getWantedLoopB());
    rig.run(8 * 128);
    EXPECT_EQ(rig.d.getMode(), eLoopStop);
    EXPECT_EQ(rig.d.getIsEmpty(), 1.0f);
}

TEST(LoopStationModes, HostTimeSetsTheBarAndCorrectsThePlayPositionBeyond500Samples)
{
    LoopStationRig rig;
    ASSERT_GE(rig.recordLoop(44100), 44000u);
    rig.d.setSync(true);
    QZ::AB::TimeInfo info;
    info.tempo = 120.0f;
    info.numerator = 4;
    info.flags = QZ::AB::TimeInfo::ePlaying;
    info.position = QZ::AB::BeatTickTime(0, 0);
    rig.d.onTimeInfoChanged(&info);
    EXPECT_EQ(rig.d.getNumSamplesPerQuantization(), 88200u);
    // Records that would divide by zero keep the bar.
    for (auto [tempo, numerator] : {std::pair{0.0f, 4}, std::pair{120.0f, 0}, std::pair{1e12f, 4}}) {
        info.tempo = tempo;
        info.numerator = numerator;
        rig.d.onTimeInfoChanged(&info);
        EXPECT_EQ(rig.d.getNumSamplesPerQuantization(), 88200u) << tempo << " " << numerator;
    }
    EXPECT_EQ(D::quantize(1300, 0), 1300u);
    EXPECT_EQ(D::quantize(1500, 1000), 1000u);
    EXPECT_EQ(D::quantize(1501, 1000), 2000u);

    // The host at beat 1 (22050 samples): a position 400 off stays, one 600
    // off is corrected.
    info.tempo = 120.0f;
    info.numerator = 4;
    info.position = QZ::AB::BeatTickTime(1, 0);
    const double expected = rig.engine().getSyncedPlayPos(22050.0);
    for (auto [offset, corrected] : {std::pair{400.0, false}, std::pair{600.0, true}}) {
        rig.d.setCurrentPlayPosition(float(expected + offset));
        rig.d.onTimeInfoChanged(&info);
        EXPECT_NEAR(rig.d.getCurrentPlayPosition(), corrected ? expected : expected + offset, 1.0) << offset;
    }
}

TEST(LoopStationModes, BeatLampLightsTheFirstBeatFullyAndLaterBeatsHalf)
{
    LoopStationRig rig;
    rig.recordLoop(44100);
    ASSERT_EQ(rig.d.getMode(), eLoopPlay);
    const int32_t beat = rig.engine().getSamplesPerBeat();
    ASSERT_GT(beat, 0);
    const auto at = [&](int32_t p) {
        rig.d.setCurrentPlayPosition(float(p));
        return rig.d.getBeat();
    };
    EXPECT_EQ(at(10), 1.0f);
    EXPECT_EQ(at(beat / 2 + 10), 0.0f);
    EXPECT_EQ(at(beat + 10), 0.5f);
    rig.d.setBeatLamp(false);
    EXPECT_EQ(at(10), 0.0f);
}

TEST(LoopStationModes, TheEngineRateFollowsItsPreferenceWithin11025And192000)
{
    using QZ::GP::Registry;
    ASSERT_TRUE(Registry::init("QZ Korvane", "korvane-loopstation"));
    for (auto [asked, taken] : {std::pair{8000u, 11025u}, std::pair{48000u, 48000u}, std::pair{400000u, 192000u}}) {
        ASSERT_TRUE(Registry::set(D::kRatePreference, asked, Registry::eSetApplication));
        EXPECT_EQ(D::preferredEngineRate(), taken) << asked;
    }
    LoopStationRig rig;
    EXPECT_EQ(rig.engine().getInternalSampleRate(), 192000.0f);
    ASSERT_TRUE(Registry::set(D::kRatePreference, 44100u, Registry::eSetApplication));
}

TEST(LoopStationModes, BlocksPassThroughBeforeInitAndWhileTheEngineIsHeld)
{
    D plain;
    float in[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    float out[2][4] = {};
    const float* inputs[2] = {in[0], in[1]};
    float* outputs[2] = {out[0], out[1]};
    plain.doBuffer(inputs, outputs, 4);
    EXPECT_EQ(out[1][3], 8.0f);

    // Another thread holds the engine as a load does: the audio thread
    // neither waits nor plays the loop meanwhile.
    LoopStationRig rig;
    rig.recordLoop(4000);
    std::atomic<int> stage{0};
    std::thread loader([&] {
        const QZ::VANE::COMP::LoopMachine::Hold held(rig.engine());
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
    });
    while (stage.load() != 1)
        std::this_thread::yield();
    rig.source = [](long) { return 0.5f; };
    rig.run(128);
    stage = 2;
    loader.join();
    EXPECT_EQ(rig.left.back(), 0.5f);
}

TEST(LoopStationModes, ItsBlocksNeitherLockNorAllocateNorFreeInAnyModeOrSplit)
{
    LoopStationRig rig;
    rig.source = [](long f) { return 0.2f * float(std::sin(0.01 * double(f))); };
    float in[2][128];
    float out[2][128];
    const float* inputs[2] = {in[0], in[1]};
    float* outputs[2] = {out[0], out[1]};
    long calls = 0;
    uint64_t locks = 0;
    // Blocks counted one by one; the worker catches up between them, as it
    // does between a host's blocks.
    auto counted = [&](int blocks) {
        for (int b = 0; b < blocks; ++b) {
            for (int i = 0; i < 128; ++i)
                in[0][i] = in[1][i] = rig.source(rig.frame + i);
            rig.frame += 128;
            {
                const QZ::GP::CriticalSection::ThreadCounter lockCounter;
                korvane_test::HeapCallCounter counter;
                rig.d.onControlRate();
                rig.d.doBuffer(inputs, outputs, 128);
                calls += counter.calls();
                locks += lockCounter.entered();
            }
            rig.engine().waitForWorker();
        }
    };
    rig.d.setSync(true);
    for (int step = 0; step < 6; ++step) {
        // record, play, overdub, play, overdub, play: synced switches out of
        // record and overdub land inside blocks.
        rig.press(&D::setRecordPlayOverdub);
        counted(20);
    }
    rig.press(&D::setStopNew);
    counted(8);
    EXPECT_EQ(rig.d.getMode(), eLoopStop);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(locks, 0u) << "the audio thread took a lock";
}

}  // namespace LoopStationModes_test
