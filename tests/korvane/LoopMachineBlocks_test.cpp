#include "HeapCallCounter.h"
#include "LoopMachineRig.h"
#include "lv2/FutexWaitCounter.h"
#include "support/RealTimePace.h"

#include "VectorStorage.h"

#include "gp/src/Common/CriticalSection_GP.h"
#include "gp/src/Common/Stream_GP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numeric>
#include <thread>

namespace LoopMachineBlocks_test {

using korvane_test::LoopMachineRig;
using QZ::VANE::COMP::Loop;
using QZ::VANE::COMP::LoopMachine;
using Snippet = QZ::VANE::COMP::Loop::Snippet;

namespace {

constexpr float k = LoopMachineRig::kCentre;

// Records `blocks` blocks of a constant into an empty loop and ends the
// pass by switching to play with silence at the input.
void firstPass(LoopMachineRig& rig, int blocks, float value)
{
    const long from = rig.frame, to = rig.frame + long(blocks) * LoopMachineRig::kBlock;
    rig.source = [from, to, value](long f) { return f >= from && f < to ? value : 0.0f; };
    rig.record(blocks);
    rig.play(1);
}

// Puts a loop of the given frames straight into the current loop.
void loadContent(LoopMachineRig& rig, const std::vector<float>& frames)
{
    Loop& loop = rig.loop();
    {
        loop.pushTake();
        loop.m_recording = true;
    }
    QZ::AB::AudioBlock b;
    b.setupEmpty(2);
    float* channels[2] = {const_cast<float*>(frames.data()), const_cast<float*>(frames.data())};
    b.wrapBuffers(channels, uint32_t(frames.size()));
    loop.startSnippet(0);
    loop.doRecord(b);
    loop.onStopRecord(int32_t(frames.size()));
}

} // namespace

TEST(LoopMachineBlocks, TransportFollowsTheTransitionTable)
{
    struct Step {
        bool play, record;
        int blocks;
    };
    struct Row {
        const char* from_to;
        std::vector<Step> steps;
        bool playing, recording;
        int takes;
        int position; // -1: not checked
    };
    const std::vector<Row> rows = {
        {"stopped, play: playing", {{true, false, 1}}, true, false, 0, -1},
        {"playing, none: 512 more samples, then stopped at 0",
         {{true, false, 2}, {false, false, 3}}, true, false, 0, -1},
        {"... and stopped after the fade", {{true, false, 2}, {false, false, 4}}, false, false, 0, 0},
        {"stopped, record: a first recording from 0", {{false, true, 3}}, false, true, 1, 384},
        {"first recording, play and record: overdub continues the take",
         {{false, true, 3}, {true, true, 2}}, true, true, 1, -1},
        {"first recording, play: the take ends, playback goes on",
         {{false, true, 3}, {true, false, 1}}, true, false, 1, 128},
        {"first recording, none: the take ends at position 0", {{false, true, 3}, {false, false, 1}}, false, false, 1,
         0},
        {"playing, play and record: a new take at the position",
         {{false, true, 10}, {true, false, 3}, {true, true, 1}}, true, true, 2, -1},
        {"overdub, play: recording goes on through the fade",
         {{false, true, 10}, {true, false, 3}, {true, true, 5}, {true, false, 4}}, true, true, 2, -1},
        {"... and ends after it",
         {{false, true, 10}, {true, false, 3}, {true, true, 5}, {true, false, 5}}, true, false, 2, -1},
    };
    for (const Row& row : rows) {
        LoopMachineRig rig;
        rig.source = [](long f) { return 0.25f + float(f % 7) * 0.01f; };
        for (const Step& s : row.steps)
            rig.run(s.blocks, s.play, s.record);
        EXPECT_EQ(rig.machine->isPlaying(), row.playing) << row.from_to;
        EXPECT_EQ(rig.machine->isRecording(), row.recording) << row.from_to;
        EXPECT_EQ(rig.loop().getTakeCount(), row.takes) << row.from_to;
        if (row.position >= 0) {
            EXPECT_EQ(rig.machine->getCurrentPlayPosition(), row.position) << row.from_to;
        }
    }
}

TEST(LoopMachineBlocks, AFirstRecordingRunsForwardsWithoutWrapping)
{
    LoopMachineRig rig;
    rig.machine->setReverse(true);
    rig.source = [](long) { return 0.5f; };
    rig.record(20);
    EXPECT_EQ(rig.machine->getCurrentPlayPosition(), 2560);
    EXPECT_EQ(rig.machine->getCurrentLoopLength(), 2560);
    EXPECT_FALSE(rig.loop().getTake(0)->reversed) << "reverse has no effect on a first pass";
    rig.stop();
    EXPECT_EQ(rig.snippets(0), (std::vector<Snippet>{{0, 2559, 0, 2560}, {2048, 2559, 2560, 2560}}));
}

TEST(LoopMachineBlocks, TheEndOfAFirstPassWritesTheCrossFadeAndFadesPlaybackIn)
{
    LoopMachineRig rig;
    auto value = [](long f) { return f < 3584 ? float(f % 1000) / 1000.0f + 0.001f : 0.0f; };
    rig.source = value;
    rig.stop(8);    // pre-roll: host frames 0 .. 1023
    rig.record(20); // frames 1024 .. 3583
    rig.play(8);
    ASSERT_EQ(rig.snippets(0), (std::vector<Snippet>{{0, 2559, 0, 2560}, {2048, 2559, 2560, 2560}}));
    const auto tail = rig.content(2048, 512);
    EXPECT_FLOAT_EQ(tail[0], k * value(3072)) << "the oldest of the last recorded frames at weight 1";
    // The weights of frame 511 from the cross-fade's oscillator.
    double d511 = 1.0, dt = 0.0, s511 = 0.0, st = std::sin(M_PI / 1024.0);
    for (int i = 0; i < 511; ++i) {
        dt -= 9.41238823040901e-06 * d511;
        d511 += dt;
        st -= 9.41238823040901e-06 * s511;
        s511 += st;
    }
    EXPECT_NEAR(tail[511], k * (d511 * value(3583) + s511 * value(1023)), 1e-4)
        << "the last frame is the frame just before the recording";
    // Playback starts at 0 with a fade-in over 512 samples.
    const std::vector<float> out(rig.left.begin() + 3584, rig.left.begin() + 3584 + 1024);
    const auto loop = rig.content(0, 1024);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_LT(std::fabs(out[100]), std::fabs(loop[100]));
    for (int i = 512; i < 1024; ++i)
        ASSERT_FLOAT_EQ(out[size_t(i)], loop[size_t(i)]) << i;
}

TEST(LoopMachineBlocks, AnOverdubRecordsThePlaybackPlusTheInput)
{
    LoopMachineRig rig;
    firstPass(rig, 20, 0.25f); // a 2560-frame loop
    rig.play(3);
    const long from = rig.frame;
    rig.source = [from](long f) { return f >= from && f < from + 2560 ? 0.5f : 0.0f; };
    rig.overdub(20); // one whole lap from position 512
    rig.play(8);
    ASSERT_EQ(rig.loop().getTakeCount(), 2);
    EXPECT_NEAR(rig.content(1500, 1)[0], 0.75f * k, 1e-6);
    EXPECT_NEAR(rig.content(1500, 1, 1)[0], 0.25f * k, 1e-6) << "undo leaves the state before the overdub";
    // The smoother faded the input in where the overdub began.
    EXPECT_NEAR(rig.content(512, 1)[0], 0.25f * k, 1e-6);
}

TEST(LoopMachineBlocks, MultiplyGrowsTheLoopByWholeBaseLengths)
{
    LoopMachineRig rig;
    firstPass(rig, 10, 0.25f); // base length 1280; position 128
    rig.play(1);               // position 256
    rig.machine->setMultiplyOverdub(true);
    rig.source = [](long) { return 0.0f; };
    rig.overdub(25); // 256 .. 3456: the loop grows at 1280 and 2560
    EXPECT_EQ(rig.machine->getCurrentPlayPosition(), 3456);
    rig.play(5); // the fade-out records up to 3968, past 3840
    EXPECT_EQ(rig.machine->getCurrentLoopLength(), 5120);
    EXPECT_EQ(rig.snippets(0), (std::vector<Snippet>{{256, 3967, 1792, 5120}}));
    // The base take repeats inside the longer loop.
    EXPECT_EQ(rig.content(1000, 1)[0], rig.content(1000 + 2560, 1)[0]);
}

TEST(LoopMachineBlocks, MultiplyInReverseGrowsTheLoopAtItsFront)
{
    LoopMachineRig rig;
    firstPass(rig, 10, 0.25f); // base 1280, position 128
    rig.machine->setReverse(true);
    rig.play(1); // 128 down to 0
    EXPECT_EQ(rig.machine->getCurrentPlayPosition(), 0);
    rig.machine->setMultiplyOverdub(true);
    rig.source = [](long) { return 0.0f; };
    rig.overdub(2); // 0, then wraps below 0: grows by 1280, position moves by it
    EXPECT_EQ(rig.machine->getCurrentPlayPosition(), 1280 - 256);
    rig.play(5);
    EXPECT_EQ(rig.machine->getCurrentLoopLength(), 2560);
    ASSERT_EQ(rig.snippets(0).size(), 1u);
    EXPECT_TRUE(rig.loop().getTake(0)->reversed);
    EXPECT_EQ(rig.snippets(0)[0].end, 1280) << "the first recorded position, moved by the added length";
    EXPECT_EQ(rig.snippets(0)[0].loopLength, 2560);
}

TEST(LoopMachineBlocks, UndoWaitsHalfASecondBetweenChangesAndCrossFades)
{
    LoopMachineRig rig;
    firstPass(rig, 20, 0.25f);
    rig.play(3);
    const long from = rig.frame;
    rig.source = [from](long f) { return f >= from && f < from + 2560 ? 0.5f : 0.0f; };
    rig.overdub(20);
    rig.play(8);
    rig.play(16); // position 1024, inside the overdub's first lap
    rig.machine->onUndo();
    rig.play(1);
    EXPECT_EQ(rig.loop().m_appliedUndoDepth, 1) << "the first change applies at once";
    rig.play(4);
    // The last five blocks: 512 samples of cross-fade from the overdub to the base.
    const auto out = rig.lastOutput(640);
    EXPECT_NEAR(out[0], 0.75f * k, 1e-3);
    EXPECT_NEAR(out[256], 0.5f * k, 1e-3);
    EXPECT_NEAR(out[600], 0.25f * k, 1e-6);
    rig.machine->onRedo();
    rig.play(165);
    EXPECT_EQ(rig.loop().m_appliedUndoDepth, 1) << "the hold-off of 22050 samples runs";
    rig.play(5);
    EXPECT_EQ(rig.loop().m_appliedUndoDepth, 0);
}

TEST(LoopMachineBlocks, ABlockIsSplitAtTheLoopEndAroundTheLoopEnd)
{
    LoopMachineRig rig;
    loadContent(rig, std::vector<float>(1000, 0.25f));
    rig.play(1);
    rig.source = [](long) { return 0.0f; };
    rig.overdub(7); // position 128 .. 1024: crosses 1000 inside the 7th block
    rig.play(5);
    const auto s = rig.snippets(0);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], (Snippet{128, 999, 1000, 1000}));
    EXPECT_EQ(s[1].start, 0);
    EXPECT_EQ(s[1].cachePosition, 1000 + 872) << "the lap after the split continues in the files";
    EXPECT_EQ(s[1].loopLength, 1000);
}

TEST(LoopMachineBlocks, PlaybackIsReadAheadByTheLatency)
{
    LoopMachineRig rig;
    std::vector<float> frames(1000);
    for (int i = 0; i < 1000; ++i)
        frames[size_t(i)] = float(i) / 1000.0f;
    loadContent(rig, frames);
    rig.machine->setLatency(100);
    rig.play(10);
    for (int j = 512; j < 1280; ++j)
        ASSERT_FLOAT_EQ(rig.left[size_t(j)], frames[size_t((j + 100) % 1000)]) << j;
}

TEST(LoopMachineBlocks, RecordingStopsCleanlyBeforeTheCachePositionsRunOut)
{
    LoopMachineRig rig;
    rig.loop().setCacheByteLimit(20000 * 4); // stands in for the 32-bit limit
    rig.source = [](long) { return 0.25f; };
    rig.record(400); // asks for 51200 frames
    EXPECT_FALSE(rig.machine->isRecording()) << "the pass ended by itself";
    const auto s = rig.snippets(0);
    ASSERT_EQ(s.size(), 2u) << "the take is kept, with its cross-fade";
    EXPECT_EQ(s[0].start, 0);
    EXPECT_LE(int64_t(rig.loop().getCache(0).getPos()), 20000 * 4);
    EXPECT_EQ(rig.machine->getCurrentLoopLength(), s[0].end + 1);
    rig.play(2);
    EXPECT_TRUE(rig.machine->isPlaying());
}

TEST(LoopMachineBlocks, AFirstPassThatTurnsIntoAnOverdubClosesItsLoopAndGoesOn)
{
    LoopMachineRig rig;
    rig.source = [](long) { return 0.25f; };
    rig.record(10);
    rig.overdub(5);
    EXPECT_EQ(rig.loop().getTakeCount(), 1);
    EXPECT_EQ(rig.machine->getCurrentLoopLength(), 1280);
    EXPECT_EQ(rig.snippets(0), (std::vector<Snippet>{{0, 1279, 0, 1280}}));
    EXPECT_EQ(rig.machine->getCurrentPlayPosition(), 640);
    rig.play(5);
    EXPECT_EQ(rig.snippets(0).back(), (Snippet{0, 1151, 1280, 1280})) << "the second lap, mixed with playback";
}

TEST(LoopMachineBlocks, TheAudioPathNeitherAllocatesNorFreesOnceRunning)
{
    LoopMachineRig rig;
    rig.keepOutput = false;
    rig.source = [](long f) { return 0.2f * float(std::sin(double(f) * 0.02)); };
    rig.record(20);
    rig.play(10);
    rig.overdub(10);
    rig.play(10);
    long calls = 0;
    {
        korvane_test::HeapCallCounter counter;
        for (int round = 0; round < 3; ++round) {
            rig.overdub(25); // a new take, laps closing at the loop end
            rig.play(10);    // the fade-out, then the take ends
            rig.machine->onUndo();
            rig.play(2);
            rig.machine->onRedo();
            rig.stop(6);
            rig.play(4);
        }
        calls = counter.calls();
    }
    EXPECT_EQ(calls, 0);
    EXPECT_GE(rig.loop().getTakeCount(), 3);
}

TEST(LoopMachineBlocks, RecordingBeyondThePreparedRoomStopsWithoutAHeapCall)
{
    // Takes pushed straight into the current loop (off the audio path).
    auto pushTakes = [](LoopMachineRig& rig, size_t count) {
        for (size_t i = 0; i < count; ++i)
            rig.loop().pushTake();
    };
    struct Case {
        const char* name;
        std::function<void(LoopMachineRig&)> prepare;
        int overdubBlocks;
        bool recordsAtTheEnd;
        int takesAdded; // by the overdub
    };
    const Case cases[] = {
        {"a one-block loop overdubbed for more laps than a take holds: the take ends, a new one goes on",
         [](LoopMachineRig&) {}, 300, true, 2},
        {"a take list filled to its room at once: the take starts once the worker has grown it",
         [&](LoopMachineRig& rig) { pushTakes(rig, Loop::kTakeRoom - size_t(rig.loop().getTakeCount())); }, 40,
         true, 1},
        {"more hidden takes than spares kept ready",
         [&](LoopMachineRig& rig) {
             pushTakes(rig, 300);
             rig.loop().m_requestedUndoDepth = 300;
             rig.loop().m_appliedUndoDepth = 300;
             rig.play(1); // the worker prepares room to recycle them
         },
         40, true, 1 - 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopMachineRig rig;
        rig.keepOutput = false;
        rig.source = [](long f) { return 0.1f * float(std::sin(double(f) * 0.05)); };
        rig.record(1);
        rig.play(4);
        c.prepare(rig);
        const int takesBefore = rig.loop().getTakeCount();
        long calls = 0;
        {
            korvane_test::HeapCallCounter counter;
            rig.overdub(c.overdubBlocks);
            calls = counter.calls();
        }
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(rig.machine->isRecording(), c.recordsAtTheEnd);
        for (int i = 0; i < rig.loop().getTakeCount(); ++i)
            ASSERT_LE(rig.loop().getTake(i)->snippets.size(), Loop::kSnippetRoom) << i;
        EXPECT_EQ(rig.loop().getTakeCount(), takesBefore + c.takesAdded);
        rig.play(8);
        EXPECT_EQ(rig.machine->getCurrentLoopLength(), 128) << "the loop plays on at its length";
    }
}

// The audio thread records, overdubs, undoes, redoes and plays back to back
// at the pace of a 44.1 kHz host, while the worker crawls over a slow disk,
// the editor reads the layers, length, beat and synced position without a
// pause, and the host's save thread saves the loops again and again: it
// takes no lock, never waits and never touches the heap inside a block or
// a layer command.
TEST(LoopMachineBlocks, TheAudioThreadNeitherWaitsNorAllocatesWhileOthersReadAndSave)
{
    LoopMachineRig rig;
    rig.keepOutput = false;
    rig.source = [](long f) { return 0.3f * float(std::sin(double(f) * 0.05)); };
    for (auto& storage : rig.storage) {
        storage.onWrite = storage.onRead = [] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
            while (std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
        };
    }
    std::atomic<bool> done{false};
    std::atomic<long> reads{0}, saves{0};
    std::thread editor([&] {
        while (!done.load()) {
            rig.machine->getNumLayers();
            rig.machine->getCurrentLoopLength();
            rig.machine->getSamplesPerBeat();
            rig.machine->getSyncedPlayPos(1234.0);
            reads.fetch_add(1);
        }
    });
    std::thread saver([&] {
        while (!done.load()) {
            korvane_test::VectorStorage file;
            QZ::GP::Stream stream;
            stream.setStorage(&file);
            rig.machine->save(stream);
            saves.fetch_add(1);
        }
    });
    long waits = 0, calls = 0;
    uint64_t locks = 0;
    std::thread audio([&] {
        // Around each step: the locks it enters, the waits it asks for (a
        // futex wait of a lock, semaphore or event of the plug-in's, whether
        // or not it sleeps; what the thread loses to page faults and to a
        // loaded machine does not count) and its heap calls.
        auto counted = [&](auto&& step) {
            const QZ::GP::CriticalSection::ThreadCounter lockCounter;
            const lv2_test::FutexWaitCounter futexWaits;
            korvane_test::HeapCallCounter counter;
            step();
            calls += counter.calls();
            locks += lockCounter.entered();
            waits += futexWaits.waits();
        };
        test_support::RealTimePace pace(LoopMachineRig::kBlock, LoopMachineRig::kRate);
        auto blocks = [&](int count, bool play, bool record) {
            for (int b = 0; b < count; ++b) {
                pace.next(); // the host's pace, outside the count
                counted([&] { rig.run(1, play, record, false); });
            }
        };
        auto command = [&](void (LoopMachine::*layer)()) { counted([&] { (rig.machine.get()->*layer)(); }); };
        // Between rounds, outside the count: the editor and the saver have
        // run meanwhile (a loaded machine may keep them waiting for long),
        // then the host's pace starts again.
        long readsSeen = 0, savesSeen = 0;
        auto othersRan = [&] {
            while (reads.load() < readsSeen + 25 || saves.load() <= savesSeen)
                std::this_thread::yield();
            readsSeen = reads.load();
            savesSeen = saves.load();
        };
        blocks(120, false, true); // a first pass of about 0.35 s
        blocks(20, true, false);
        for (int round = 0; round < 4; ++round) {
            othersRan();
            blocks(130, true, true); // a lap of overdub: loop ends, a new take
            blocks(20, true, false);
            command(&LoopMachine::onUndo);
            blocks(180, true, false); // the undo lands after its hold-off
            command(&LoopMachine::onRedo);
            blocks(20, true, false);
        }
        othersRan();
        blocks(10, false, false);
    });
    audio.join();
    done = true;
    editor.join();
    saver.join();
    EXPECT_EQ(locks, 0u) << "the audio thread took a lock";
    EXPECT_EQ(waits, 0) << "the audio thread waited";
    EXPECT_EQ(calls, 0) << "the audio thread used the heap";
    EXPECT_GT(reads.load(), 100) << "the editor read all along";
    EXPECT_GT(saves.load(), 2) << "the loops were saved all along";
    EXPECT_GE(rig.loop().getTakeCount(), 5);
}

}  // namespace LoopMachineBlocks_test
