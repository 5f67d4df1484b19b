// The render never waits for another thread: while a configuration change
// holds the interface the render outputs silence; events posted from other
// threads all arrive.
#include "ab/TestInterface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace InterfaceBase_threads_test {

using namespace QZ::AB;
using korvane_test::TestInterface;

namespace {

class HoldingInterface : public TestInterface {
public:
    // Holds the interface like a configuration change until released.
    void holdUntil(std::atomic<bool>& held, std::atomic<bool>& release)
    {
        BusyLock lock(*this);
        held = true;
        while (!release.load())
            std::this_thread::yield();
    }
};

struct Stereo {
    explicit Stereo(uint32_t n) : l(n, 0.5f), r(n, 0.25f), ol(n, 9.0f), orr(n, 9.0f) {}
    std::vector<float> l, r, ol, orr;
    void render(TestInterface& iface)
    {
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        iface.render(in, out, uint32_t(l.size()));
    }
};

} // namespace

TEST(InterfaceBaseThreads, BusyInterfaceGivesSilenceWithoutWaiting)
{
    HoldingInterface iface;
    iface.attachPassThrough();
    ASSERT_TRUE(iface.init());
    std::atomic<bool> held{false}, release{false};
    std::thread other([&] { iface.holdUntil(held, release); });
    while (!held.load())
        std::this_thread::yield();
    Stereo s(64);
    s.render(iface); // must return although the other thread holds the lock
    EXPECT_EQ(iface.silentRenders, 1u);
    EXPECT_EQ(s.ol[3], 0.0f);
    release = true;
    other.join();
    s.render(iface);
    EXPECT_EQ(s.ol[3], 0.5f);
    EXPECT_EQ(iface.instrument()->renders, 1u);
}

TEST(InterfaceBaseThreads, RateChangesDuringRendersNeverCorruptTheOutput)
{
    TestInterface iface;
    iface.attachPassThrough()->rates = {44100};
    ASSERT_TRUE(iface.init());
    iface.notifySampleRateChange(44100);
    std::thread changer([&] {
        // Ends at 44100, where the instrument runs without conversion.
        const uint32_t rates[] = {88200, 44100, 48000, 44100};
        for (int i = 0; i < 40; ++i) {
            iface.notifySampleRateChange(rates[i % 4]);
            iface.doMute(true);
            iface.doMute(false);
        }
    });
    Stereo s(128);
    for (int i = 0; i < 400; ++i) {
        s.render(iface);
        // Every sample is silence or a value the pass-through can produce
        // from a constant input (through a converter it may ramp).
        for (float v : s.ol)
            ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 0.6f) << v;
    }
    changer.join();
    // Every block was either rendered by the instrument or silenced, never
    // both and never neither; once the changes are over, blocks render again.
    EXPECT_EQ(iface.instrument()->renders + iface.silentRenders, 400u);
    const uint32_t renders = iface.instrument()->renders;
    for (int i = 0; i < 80; ++i)
        s.render(iface);
    EXPECT_EQ(iface.instrument()->renders, renders + 80);
    EXPECT_NEAR(s.ol.back(), 0.5f, 1e-3f);
}

TEST(InterfaceBaseThreads, MutingAndConnectingWhileTheIOIsSetUp)
{
    // The host adaptor sets up its buses while another thread mutes and
    // connects channels: the mask words are never reallocated under it.
    TestInterface iface;
    auto* instrument = iface.attachPassThrough();
    ASSERT_TRUE(iface.init());
    std::atomic<bool> stop{false};
    std::thread host([&] {
        for (int round = 0; !stop.load(); ++round) {
            const bool mute = round % 2 == 0;
            for (uint32_t bus = 0; bus < 3; ++bus) {
                iface.muteInputBusChannel(bus, int32_t(round % 3) - 1, mute);
                iface.muteOutputBusChannel(bus, 1, mute);
                iface.connectInputBusChannel(bus, 0, !mute);
            }
        }
    });
    // Mono buses give two input blocks, stereo buses one: the tables shrink
    // and grow with every set-up.
    for (int i = 0; i < 300; ++i) {
        instrument->busFormat = i % 2 == 0 ? 1 : 2;
        iface.setupIO();
        EXPECT_EQ(iface.getNumInputMaskWords(), i % 2 == 0 ? 2u : 1u);
    }
    stop = true;
    host.join();

    // Quiet again: a word that comes back with the layout starts at 0 and
    // only the calls made now count.
    instrument->busFormat = 1;
    iface.setupIO();
    iface.connectInputBusChannel(0, -1, true);
    iface.muteInputBusChannel(0, -1, false);
    iface.muteInputBusChannel(1, 0, true);
    iface.connectInputBusChannel(1, -1, true);
    EXPECT_EQ(iface.getInputMuteWord(0), 0);
    EXPECT_EQ(iface.getInputMuteWord(1), 1);
    EXPECT_EQ(iface.getInputConnectWord(1), 0);
}

TEST(InterfaceBaseThreads, EventsPostedFromOtherThreadsAllArrive)
{
    TestInterface iface;
    iface.attachPassThrough();
    ASSERT_TRUE(iface.init());
    iface.setEventFilter(0);
    constexpr int kThreads = 3, kEach = 300;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                Event e(eEventAutomation);
                e.index = uint32_t(t);
                e.position = uint32_t(i % 64);
                iface.addEvent(e);
            }
        });
    Stereo s(64);
    for (int i = 0; i < 200; ++i)
        s.render(iface);
    for (auto& p : posters)
        p.join();
    s.render(iface);
    EXPECT_EQ(iface.instrument()->events.size(), size_t(kThreads * kEach));
}

}  // namespace InterfaceBase_threads_test
