/*
 * Checks the loop machine's layers, loop switching, tempo and phase arithmetic, prefetching,
 * remembered path and recording without files. Most tests drive a LoopMachineRig, whose run
 * helpers feed 128-frame blocks and wait for the worker after each one, so the checks see a
 * finished pass. Tests of pure bookkeeping push takes straight into a loop, while the others
 * record and play. An undo is first a request, so the test that checks the applied depth after one
 * runs blocks in between.
 */
#include "LoopMachineRig.h"
#include "UserMessages.h"

#include "gp/src/Common/Registry_GP.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace LoopMachine_test {

using korvane_test::LoopMachineRig;
using QZ::VANE::COMP::Loop;
using QZ::VANE::COMP::LoopMachine;
using Snippet = QZ::VANE::COMP::Loop::Snippet;

namespace {

// A take of one snippet over [0, length) pushed straight into a loop.
Loop::Take* addTake(Loop& loop, int32_t length, double startTime = 0.0, bool cleared = false)
{
    Loop::Take* take = loop.pushTake(false, cleared, startTime);
    // A cleared take stays without snippets. For any other take, length 1000 gives {0, 999, 0,
    // 1000}, so length must be at least 1. No samples are written here.
    if (!cleared)
        take->snippets.push_back({0, length - 1, 0, length});
    return take;
}

float ramp(long f)
{
    // Runs from 0.001 at frame 0 to about 1.0 at frame 999 and starts again at 1000. The added
    // 0.001 keeps recorded input distinct from silence.
    return float(f % 1000) / 1000.0f + 0.001f;
}

} // namespace

// Layers.

TEST(LoopMachine, UndoAndRedoStopAtTheirLimits)
{
    LoopMachineRig rig;
    Loop& loop = rig.loop();
    addTake(loop, 1000);
    addTake(loop, 1000);
    // One request more than there are takes: the third undo must leave the depth at 2, and the
    // third redo below must leave it at 0.
    for (int i = 0; i < 3; ++i)
        rig.machine->onUndo();
    EXPECT_EQ(loop.m_requestedUndoDepth, 2);
    EXPECT_EQ(rig.machine->getNumLayers(), 0);
    for (int i = 0; i < 3; ++i)
        rig.machine->onRedo();
    EXPECT_EQ(loop.m_requestedUndoDepth, 0);
    EXPECT_EQ(rig.machine->getNumLayers(), 2);
}

TEST(LoopMachine, AClearHidesTheLayersBehindAMarkerThatUndoLifts)
{
    LoopMachineRig rig;
    Loop& loop = rig.loop();
    addTake(loop, 1000);
    addTake(loop, 1000);
    addTake(loop, 1000);
    rig.machine->onUndo(); // hides the newest
    rig.machine->onClear();
    // Three takes less the hidden one plus the marker make 3 again, so the count alone does not
    // prove the clear; the cleared flag of take 0 does.
    EXPECT_EQ(loop.getTakeCount(), 3) << "the hidden take is gone for good, a marker is in front";
    EXPECT_TRUE(loop.getTake(0)->cleared);
    EXPECT_EQ(rig.machine->getNumLayers(), 0);
    EXPECT_EQ(rig.machine->getCurrentLoopLength(), 0);
    // This undo lifts the marker and not a layer, so both remaining takes come back together.
    rig.machine->onUndo();
    EXPECT_EQ(rig.machine->getNumLayers(), 2);
    EXPECT_EQ(rig.machine->getCurrentLoopLength(), 1000);
}

TEST(LoopMachine, ARecordingRemovesTheHiddenTakesForGood)
{
    LoopMachineRig rig;
    rig.source = ramp;
    rig.record(20);
    rig.play(4);
    rig.overdub(4);
    rig.play(8);
    ASSERT_EQ(rig.loop().getTakeCount(), 2);
    rig.machine->onUndo();
    // The undo stays a request until blocks run, so playback has to go on before the applied depth
    // can read 1.
    rig.play(2);
    EXPECT_EQ(rig.loop().m_appliedUndoDepth, 1);
    rig.overdub(4);
    // Dropping the hidden take and adding the new one gives 2 - 1 + 1 = 2. Both depths must return
    // to 0, because the take they counted no longer exists.
    EXPECT_EQ(rig.loop().getTakeCount(), 2) << "the undone overdub made room for the new one";
    EXPECT_EQ(rig.loop().m_appliedUndoDepth, 0);
    EXPECT_EQ(rig.loop().m_requestedUndoDepth, 0);
    rig.machine->onRedo();
    EXPECT_EQ(rig.loop().m_requestedUndoDepth, 0) << "nothing left to redo";
}

TEST(LoopMachine, LoopSelectionSwitchesAtOnceWhenStoppedAndReportsAPendingSwitch)
{
    LoopMachineRig rig;
    EXPECT_FALSE(rig.machine->getLoopAB());
    rig.machine->setLoopAB(true);
    EXPECT_TRUE(rig.machine->getLoopAB());
    EXPECT_EQ(&rig.machine->currentLoop(), &rig.machine->getLoop1());
    rig.machine->setLoopAB(false);
    // Both loops get content, then the switch waits for the audio thread.
    addTake(rig.machine->getLoop1(), 3000);
    addTake(rig.machine->getLoop2(), 3000);
    rig.play(2);
    rig.machine->setLoopAB(true);
    EXPECT_TRUE(rig.machine->getLoopAB()) << "the target of the pending switch";
    EXPECT_EQ(&rig.machine->currentLoop(), &rig.machine->getLoop2());
    rig.machine->setLoopAB(false); // the value already current: no effect
    // While a switch is pending, getLoopAB gives its target and currentLoop the loop still
    // playing. Asking for the current value does not cancel the pending switch.
    EXPECT_TRUE(rig.machine->getLoopAB());
    rig.play(4); // 512 samples of cross-fade
    EXPECT_EQ(&rig.machine->currentLoop(), &rig.machine->getLoop1());
    EXPECT_TRUE(rig.machine->getLoopAB());
}

TEST(LoopMachine, SamplesPerBeatTakeTheLoopAsOneBar)
{
    struct Case {
        int32_t length;
        int32_t samples;
    };
    // A bar counts as four beats: 88200 samples at 44.1 kHz last 2 s, so a beat lasts 0.5 s, or
    // 22050 samples.
    const Case cases[] = {
        {88200, 22050}, // 2 s: 120 bpm
        {22050, 22050}, // 0.5 s: 480 bpm, halved twice to 120
        {44100, 22050}, // 1 s: 240 halved to 120
        {176400, 22050}, // 4 s: 60 bpm folds to 150 - (150 mod 60) = 120
        {0, 0},          // empty
    };
    for (const Case& c : cases) {
        LoopMachineRig rig;
        if (c.length > 0)
            addTake(rig.loop(), c.length);
        EXPECT_EQ(rig.machine->getSamplesPerBeat(), c.samples) << c.length;
    }
}

TEST(LoopMachine, TheSyncedPositionFollowsTheVisibleTakesPhase)
{
    LoopMachineRig rig;
    addTake(rig.loop(), 1000, 250.0);
    // The position is the clock less the start time, wrapped into the loop: 5260.5 - 250 = 5010.5
    // gives 10.5. A clock before the start wraps upwards, so 200 gives -50 and then 950.
    EXPECT_DOUBLE_EQ(rig.machine->getSyncedPlayPos(250.0), 0.0);
    EXPECT_DOUBLE_EQ(rig.machine->getSyncedPlayPos(5260.5), 10.5);
    EXPECT_DOUBLE_EQ(rig.machine->getSyncedPlayPos(200.0), 950.0);
    rig.loop().m_appliedUndoDepth = 1;
    EXPECT_EQ(rig.machine->getSyncedPlayPos(5260.5), 0.0) << "every take hidden";
}

TEST(LoopMachine, ANewTakeStartsInPhaseWithTheTakeBelowIt)
{
    LoopMachineRig rig;
    rig.source = ramp;
    rig.machine->setLastKnownSamplePosition(1000.0);
    rig.record(10); // 1280 frames from clock 1000
    rig.play(3);
    const double base = rig.loop().getTake(0)->startTime;
    EXPECT_DOUBLE_EQ(base, 1000.0);
    rig.overdub(2);
    const double start = rig.loop().getTake(0)->startTime;
    // Start times a whole number of 1280-frame laps apart give the same synced position, which
    // keeps the layers aligned.
    EXPECT_DOUBLE_EQ(std::fmod(start - base, 1280.0), 0.0);
    EXPECT_LE(start, rig.machine->getLastKnownSamplePosition());
}

TEST(LoopMachine, TheWorkerPrefetchesBothLoopsAfterEveryBlock)
{
    LoopMachineRig rig;
    for (Loop* loop : {&rig.machine->getLoop1(), &rig.machine->getLoop2()}) {
        std::vector<float> data(4096, 0.5f);
        QZ::AB::AudioBlock b;
        float* channels[2] = {data.data(), data.data()};
        b.setupEmpty(2);
        b.wrapBuffers(channels, 4096);
        addTake(*loop, 4096);
        loop->doRecord(b);
        // Recording alone does not cache the page, so finding it cached later shows that the
        // worker loaded it.
        EXPECT_FALSE(loop->getCache(0).isPageCached(0));
    }
    rig.stop(1);
    for (Loop* loop : {&rig.machine->getLoop1(), &rig.machine->getLoop2()}) {
        EXPECT_TRUE(loop->getCache(0).isPageCached(0));
        // Cache positions count bytes: 8192 is frame 2048 of the 4096 four-byte samples.
        EXPECT_TRUE(loop->getCache(1).isPageCached(8192));
        EXPECT_EQ(loop->getCache(0).getPendingCount(), 0u) << "written behind";
    }
}

TEST(LoopMachine, TheLastUsedPathComesFromThePreferenceOnlyWhenItIsAFullName)
{
    using QZ::GP::Registry;
    ASSERT_TRUE(Registry::init("QZ Korvane", "korvane-loopmachine-path"));
    const std::string folder = QZ::GP::FileName::POSIX2HFSPath(korvane_test::freshFolder("loops").string()) + ":";
    struct Case {
        std::string stored;
        bool kept;
    };
    const Case cases[] = {{folder, true}, {folder + "take.ls", true}, {"", false}, {"no volume at all", false}};
    for (const Case& c : cases) {
        Registry::set("LastLoopStationPath", c.stored, Registry::eSetApplication);
        auto machine = std::make_unique<LoopMachine>();
        EXPECT_EQ(!machine->getLastUsedPath().isEmpty(), c.kept) << c.stored;
        if (c.kept) {
            EXPECT_EQ(machine->getLastUsedPath().getFull(), c.stored);
        }
    }
    {
        // The inner scope matters: while the machine is alive, the preference need not hold the
        // new path yet.
        auto machine = std::make_unique<LoopMachine>();
        machine->setLastUsedPath(QZ::GP::FileName(folder + "other.ls"));
    }
    std::string stored;
    Registry::get("LastLoopStationPath", "", stored, Registry::eGetApplication);
    EXPECT_EQ(stored, folder + "other.ls") << "written back when the machine goes";
    Registry::deInit();
}

TEST(LoopMachine, WithoutFilesRecordingIsRefusedAndTheUserToldOnce)
{
    korvane_test::takeUserMessages(); // none left by other tests
    QZ::GP::Stream streams[4]; // no storage: the temporary files could not be made
    auto machine = std::make_unique<LoopMachine>();
    machine->initStreams(&streams[0], &streams[1], &streams[2], &streams[3]);
    machine->setSampleRates(44100.0f, 44100.0f, 128);
    QZ::AB::AudioBlock in, out;
    in.allocateBuffers(2, 128);
    out.allocateBuffers(2, 128);
    for (uint32_t c = 0; c < 2; ++c)
        std::fill_n(in.getChannel(c), 128, 0.25f);
    // The second attempt shows that the message is not repeated. In each attempt the single play
    // block ends the recording, and the wait lets the worker finish before the next.
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (int b = 0; b < 20; ++b)
            machine->doSRCBuffer(in, out, false, true);
        machine->doSRCBuffer(in, out, true, false);
        machine->waitForWorker();
    }
    EXPECT_EQ(machine->getCurrentLoopLength(), 0) << "nothing recorded that would play back with holes";
    EXPECT_EQ(korvane_test::takeUserMessages(), std::vector<std::string>{LoopMachine::kNoFilesMessage});
    machine->deInit();
}

} // namespace LoopMachine_test
