// Host values applied on one thread (the audio thread handles host
// automation) while the user writes the same parameter, holds the
// connections or rebuilds them on another: the host's values are never
// reported back nor lost, and nothing the threads share is written without
// its guard (ThreadSanitizer watches).
#include "HostAutomationRig.h"

#include "ab/src/ThreadRole_AB.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace HostAutomation_threads_test {

using namespace korvane_test;

namespace {

constexpr uint32_t kGainSlot = 5; // the stage's "Gain"

void send(QZ::VANE::DB::HostAutomationDB& automation, float value)
{
    sendHostValue(automation, kGainSlot, value);
}

} // namespace

TEST(HostAutomationThreads, HostValuesOnOneThreadUserWritesOnAnother)
{
    HostAutomationRig rig;
    GainStageAU* stage = rig.addStage(77000);
    rig.m_aAutomation.refreshHostAutomationConnections();
    constexpr int kRounds = 500;
    std::thread host([&] {
        for (int i = 0; i < kRounds; ++i)
            send(rig.m_aAutomation, float(i % 8) / 8.0f);
    });
    for (int i = 0; i < kRounds; ++i)
        stage->m_pGain->setValue(float(i % 5) * 0.4f);
    host.join();
    EXPECT_FALSE(stage->m_pGain->hasFlag(ParameterBase::kSilent));
}

// The audio thread only tries the connections' lock: while another thread
// holds it (here while it makes a value text), the value waits instead of
// being lost, and the next block gives it to the parameter.
TEST(HostAutomationThreads, AValueThatFindsTheConnectionsBusyWaitsForTheNextBlock)
{
    HostAutomationRig rig;
    GainStageAU* stage = rig.addStage(77000);
    rig.m_aAutomation.refreshHostAutomationConnections();
    const float before = stage->m_pGain->getNormedValue();
    std::promise<void> holding;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    whileInvertTextIsMade() = [&] {
        holding.set_value();
        released.wait();
    };
    std::thread other([&] {
        std::string text;
        rig.m_aAutomation.getParamStringFromVal(9, 1.0f, text, 10); // the stage's "Invert"
    });
    holding.get_future().wait();
    const QZ::AB::ThreadRole::Scope audio(QZ::AB::eThreadAudio);
    send(rig.m_aAutomation, 0.71f);
    rig.m_aAutomation.applyWaitingHostValues();
    EXPECT_FLOAT_EQ(stage->m_pGain->getNormedValue(), before) << "the map is busy";
    release.set_value();
    other.join();
    whileInvertTextIsMade() = nullptr;
    rig.m_aAutomation.applyWaitingHostValues();
    EXPECT_FLOAT_EQ(stage->m_pGain->getNormedValue(), 0.71f);
}

// Rack compiles on another thread clear and rebuild the connections while
// the audio thread sends a ramp (ThreadSanitizer watches the values that
// wait and the rebuild's flag): once the compiles have stopped and a block
// has begun, the parameter holds the last value sent. The ramp goes on
// until rebuilds have ended between two of its values 50 times: on a
// loaded machine the other thread may run a hundred rebuilds before this
// one sends its first value.
TEST(HostAutomationThreads, TheLastHostValueSurvivesRebuildsOnAnotherThread)
{
    HostAutomationRig rig;
    GainStageAU* stage = rig.addStage(77000);
    rig.m_aAutomation.refreshHostAutomationConnections();
    std::atomic<int> rebuilds{0};
    std::atomic<bool> stop{false};
    std::thread compiles([&] {
        while (!stop.load()) {
            rig.m_aAutomation.clearHostAutomationConnections();
            rig.m_aAutomation.refreshHostAutomationConnections();
            rebuilds.fetch_add(1);
        }
    });
    const QZ::AB::ThreadRole::Scope audio(QZ::AB::eThreadAudio);
    float last = 0.0f;
    int rebuildsSeen = rebuilds.load();
    for (int i = 0, interleaved = 0; interleaved < 50; ++i) {
        rig.m_aAutomation.applyWaitingHostValues();
        last = float(i % 97) / 97.0f;
        send(rig.m_aAutomation, last);
        const int now = rebuilds.load();
        interleaved += now != rebuildsSeen ? 1 : 0;
        rebuildsSeen = now;
    }
    stop.store(true);
    compiles.join();
    rig.m_aAutomation.applyWaitingHostValues();
    EXPECT_FLOAT_EQ(stage->m_pGain->getNormedValue(), last);
}

} // namespace HostAutomation_threads_test
