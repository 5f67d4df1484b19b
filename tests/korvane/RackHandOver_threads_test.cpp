// The audio thread stays away from the lists a compile hands over: a MIDI
// walk nested in a stretch keeps the compile waiting until the stretch ends,
// and the block's time information does not reach listeners that are being
// moved.
#include "AudioClassHost.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace RackHandOver_threads_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

// Spins until done() or the limit (two seconds unless told) has passed;
// false on the timeout.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::milliseconds(2000))
{
    return test_support::waitUntil(limit, done);
}

// ---- A component that walks the rack's MIDI list from inside its buffer
// function (as controller events drained at a control-period boundary do),
// and runs a probe from inside that walk.

struct NestingAudioData : ComponentAudioDataBase<2, 2> {
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}
};

class NestingAU : public AudioComponentAU<NestingAU, NestingAudioData> {
public:
    static inline AUDIO::Rack* s_pRack = nullptr; // armed: the next piece walks it once
    static inline std::function<void()> s_probe;

    static int doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
    {
        auto* d = static_cast<NestingAudioData*>(data);
        for (int c = 0; c < 2; ++c)
            std::copy_n(d->m_pInputs[c], frames, d->m_pOutputs[c]);
        if (AUDIO::Rack* rack = std::exchange(s_pRack, nullptr)) {
            COMP::MidiEvent event(0xB0, 7, 64, 0);
            rack->doMidiEvent(event);
        }
        return frames;
    }
    void doMidi(ComponentAudioData*, MidiEvent*) override
    {
        if (s_probe)
            std::exchange(s_probe, nullptr)();
    }
};

class NestingComponent : public Component {
public:
    unsigned long getComponentsTableID() const override { return 78100; }
    bool wantsMIDI() const override { return true; }
    ComponentAudio* createAudio() override { return new NestingAU(); }
};

// ---- A component whose audio data listens to the whole time information
// and counts the calls that come while a compile is handing the lists over;
// the hand-over can be held right after it registered the new data.

struct ListenerAudioData : ComponentAudioDataBase<2, 2> {
    static inline std::atomic<bool> s_bHold{false};
    static inline std::atomic<bool> s_bRelease{false};
    static inline std::atomic<bool> s_bHandingOver{false};
    static inline std::atomic<int> s_iCallsDuringHandOver{0};

    struct Listener : QZ::DSP::TimeInfoListener {
        unsigned getTimeInfoAspects() const override { return eWholeTimeInfo; }
        void onTimeInfoChanged(const QZ::AB::TimeInfo*) override
        {
            if (s_bHandingOver.load())
                s_iCallsDuringHandOver.fetch_add(1);
            ++m_iBlocks;
        }
        int32_t m_iBlocks = 0; // the audio thread's own state, copied by the hand-over
    };

    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager& manager) override
    {
        manager.registerListener(&m_aListener);
        if (s_bHold.exchange(false)) {
            s_bHandingOver = true;
            waitFor([] { return s_bRelease.load(); });
        }
    }
    Listener m_aListener;
};

class ListenerAU : public AudioComponentAU<ListenerAU, ListenerAudioData> {
public:
    static int doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
    {
        auto* d = static_cast<ListenerAudioData*>(data);
        for (int c = 0; c < 2; ++c)
            std::copy_n(d->m_pInputs[c], frames, d->m_pOutputs[c]);
        return frames;
    }
};

class ListenerComponent : public Component {
public:
    unsigned long getComponentsTableID() const override { return 78101; }
    ComponentAudio* createAudio() override { return new ListenerAU(); }
};

} // namespace

TEST(RackHandOver, ACompileWaitsForTheStretchAroundANestedMidiWalk)
{
    TestDatabase db;
    insertIntoRack(db, new HostInComponent());
    insertIntoRack(db, new HostOutComponent());
    insertIntoRack(db, new NestingComponent());
    AUDIO::Rack& rack = db.audioRack();
    HostBlock block(256);
    block.run(rack);

    // Audio is not running: the compile claims the lists at once and waits
    // only for a processing call in progress.
    const uint32_t swaps = rack.getSelfSwapCount();
    const uint32_t polls = rack.getClaimWaitPolls();
    std::atomic<bool> compiled{false};
    std::thread compile;
    bool compiledDuringTheStretch = true;
    NestingAU::s_probe = [&] {
        compile = std::thread([&] {
            db.rack().onStructureChange(true);
            compiled = true;
        });
        EXPECT_TRUE(waitFor([&] { return rack.getSelfSwapCount() > swaps; })); // the compile claimed
        // It then polls for the call in progress to end, yielding between
        // two polls: a compile that stopped waiting would stop polling, so
        // it either ends or is seen at its hundredth poll, still waiting.
        EXPECT_TRUE(waitFor([&] { return compiled.load() || rack.getClaimWaitPolls() >= polls + 100; },
                            std::chrono::milliseconds(20000)));
        compiledDuringTheStretch = compiled.load();
    };
    NestingAU::s_pRack = &rack;
    block.run(rack);
    compile.join();
    EXPECT_FALSE(compiledDuringTheStretch);
    EXPECT_TRUE(compiled);
}

TEST(RackHandOver, TimeInformationDoesNotReachListenersBeingHandedOver)
{
    AudioClassHost host;
    host.edit([&] { insertIntoRack(host.database(), new ListenerComponent()); });
    for (int i = 0; i < 4; ++i)
        host.render(256);

    ListenerAudioData::s_bHandingOver = false;
    ListenerAudioData::s_iCallsDuringHandOver = 0;
    ListenerAudioData::s_bRelease = false;
    ListenerAudioData::s_bHold = true;
    std::thread compile([&] { host.rack().onStructureChange(true); });
    // The audio thread fades out and parks; the compile then holds with the
    // listener's new data registered.
    EXPECT_TRUE(waitFor([&] {
        host.render(64);
        return ListenerAudioData::s_bHandingOver.load();
    }));
    host.render(64); // a block while the lists are handed over
    EXPECT_EQ(ListenerAudioData::s_iCallsDuringHandOver.load(), 0);
    ListenerAudioData::s_bRelease = true;
    compile.join();
    ListenerAudioData::s_bHandingOver = false;
    host.render(64);
}

TEST(RackHandOver, TheFadeOutLastsTenMillisecondsUnderTheAudioThreadsRounding)
{
    TestDatabase db;
    insertIntoRack(db, new HostInComponent());
    insertIntoRack(db, new HostOutComponent());
    AUDIO::Rack& rack = db.audioRack();
    HostBlock settle(1024);
    settle.run(rack);
    db.startAudio();
    std::thread compile([&] { db.rack().onStructureChange(true); });
    ASSERT_TRUE(waitFor([&] { return rack.isSwapPending(); }));
    {
        // The audio thread's mode rounds toward minus infinity.
        const AUDIO::AudioThreadFPMode mode;
        HostBlock one(1);
        one.run(rack);
    }
    EXPECT_EQ(rack.getSwapCountdown(), 441 - 1); // 10 ms at 44.1 kHz, one frame done
    HostBlock rest(1024);
    rest.run(rack);
    compile.join();
}

TEST(RackHandOver, AnInstanceTheHostDoesNotRunSwapsAtOnce)
{
    // Activated (audio on) but never called, as while a host restores a
    // session: no compile waits for a fade that never comes.
    AudioClassHost host;
    AUDIO::Rack& rack = host.database().audioRack();
    const uint32_t swaps = rack.getSelfSwapCount();
    insertIntoRack(host.database(), new GainStageComponent());
    insertIntoRack(host.database(), new GainStageComponent());
    EXPECT_EQ(rack.getSelfSwapCount(), swaps + 2);
    EXPECT_EQ(rack.getSwapTimeoutCount(), 0u);

    // Running, it fades out and parks as before.
    for (int i = 0; i < 4; ++i)
        host.render(256);
    std::thread compile([&] { host.rack().onStructureChange(true); });
    EXPECT_TRUE(waitFor([&] { return rack.isSwapPending(); }));
    EXPECT_TRUE(waitFor([&] {
        host.render(256);
        return !rack.isSwapPending();
    }));
    compile.join();
    EXPECT_EQ(rack.getSelfSwapCount(), swaps + 2);
}

TEST(RackHandOver, AHostThatKeepsCallingGetsTheFadeOutPastTheRunningGap)
{
    // The processing calls take the start of the host block they belong to:
    // a host that has called for longer than the gap the compiling thread
    // allows since a call began (100 ms) still counts as calling, so the
    // compile waits for the audio thread's fade-out and never takes the lists
    // over itself.
    AudioClassHost host;
    AUDIO::Rack& rack = host.database().audioRack();
    insertIntoRack(host.database(), new GainStageComponent());
    const uint32_t swaps = rack.getSelfSwapCount();
    const auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - since < std::chrono::milliseconds(250))
        host.render(32);
    std::atomic<bool> compiled{false};
    std::thread compile([&] {
        host.rack().onStructureChange(true);
        compiled = true;
    });
    // The compile asks for the swap between two blocks, as a host's next
    // block is due: the latest call began a block ago.
    EXPECT_TRUE(waitFor([&] { return rack.isSwapPending(); }));
    EXPECT_TRUE(waitFor([&] {
        host.render(32);
        return compiled.load();
    }));
    compile.join();
    EXPECT_EQ(rack.getSelfSwapCount(), swaps);
    EXPECT_EQ(rack.getSwapTimeoutCount(), 0u);
}

}  // namespace RackHandOver_threads_test
