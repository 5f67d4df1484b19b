// The render entry allocates nothing on the audio thread, with and without
// sample-rate conversion, also under a burst of host MIDI, posted automation,
// tempo and clock events, and also when the burst is larger than the event
// pool (the rest is dropped and counted). Every heap allocation of the
// process is counted through a malloc hook: AddressSanitizer's allocation
// hook in sanitizer builds, otherwise this executable's own malloc in front
// of the C library's.
#include "ab/TestInterface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace RenderAllocation_test {

namespace {

thread_local bool t_bCountAllocations = false;
std::atomic<uint64_t> s_uAllocations{0};

void noteAllocation()
{
    if (t_bCountAllocations)
        s_uAllocations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
namespace {
void onSanitizerMalloc(const volatile void*, size_t)
{
    noteAllocation();
}
void onSanitizerFree(const volatile void*) {}
bool installAllocationHook()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onSanitizerMalloc, onSanitizerFree) != 0;
    return installed;
}
} // namespace
#else
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);

void* malloc(size_t size) noexcept
{
    noteAllocation();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) noexcept
{
    noteAllocation();
    return __libc_realloc(p, size);
}
void* aligned_alloc(size_t alignment, size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** p, size_t alignment, size_t size) noexcept
{
    noteAllocation();
    *p = __libc_memalign(alignment, size);
    return *p != nullptr ? 0 : ENOMEM;
}
void free(void* p) noexcept
{
    __libc_free(p);
}
}
namespace {
bool installAllocationHook()
{
    return true;
}
} // namespace
#endif

using namespace QZ::AB;
using korvane_test::TestInterface;

namespace {

template <class Fn> uint64_t allocationsDuring(Fn&& fn)
{
    const uint64_t before = s_uAllocations.load();
    t_bCountAllocations = true;
    fn();
    t_bCountAllocations = false;
    return s_uAllocations.load() - before;
}

// The hook is in place and sees an ordinary allocation.
void expectCounting()
{
    ASSERT_TRUE(installAllocationHook());
    std::vector<float>* probe = nullptr;
    EXPECT_GE(allocationsDuring([&] { probe = new std::vector<float>(64); }), 2u);
    delete probe;
}

// Reads every event of its block in sample order and copies its inputs to
// its outputs, keeping nothing that grows.
class QuietInstrument : public IInstrument {
public:
    QuietInstrument(InterfaceBase* interface, uint32_t onlyRate) : IInstrument(interface, 550), m_uOnlyRate(onlyRate) {}
    bool doesSupportSampleRate(uint32_t rate) override { return m_uOnlyRate == 0 || rate == m_uOnlyRate; }
    void onIOConfigChanged() override {}
    void onIOStateChanged() override {}
    void onSampleRateChanged(uint32_t) override {}
    void processAudio() override
    {
        const uint32_t frames = m_outputs.getFrames();
        Event e;
        int32_t position = 0, next = -1;
        for (;;) {
            while (m_pInterface->getNextEvent(position, &e, &next))
                ++eventsSeen;
            if (next <= position || uint32_t(next) >= frames)
                break;
            position = next;
        }
        for (uint32_t b = 0; b < m_outputs.getNumBlocks() && b < m_inputs.getNumBlocks(); ++b)
            for (uint32_t c = 0; c < m_outputs.getBlock(b)->getNumChannels(); ++c)
                std::copy(m_inputs.getBlock(b)->getChannel(c), m_inputs.getBlock(b)->getChannel(c) + frames,
                          m_outputs.getBlock(b)->getChannel(c));
    }
    uint64_t eventsSeen = 0;

private:
    uint32_t m_uOnlyRate;
};

struct Host {
    static constexpr uint32_t kFrames = 256;
    explicit Host(uint32_t onlyRate)
    {
        instrument = new QuietInstrument(&iface, onlyRate);
        iface.attachInstrument(instrument);
        EXPECT_TRUE(iface.init());
        iface.notifySampleRateChange(44100);
        iface.setEventFilter(InterfaceBase::eFilterHostMidi | InterfaceBase::eFilterAutomation |
                             InterfaceBase::eFilterTempo | InterfaceBase::eFilterClock);
        for (auto* channels : {&in, &out})
            for (auto& c : *channels)
                c.assign(kFrames, 0.25f);
    }
    void render()
    {
        float* inputs[2] = {in[0].data(), in[1].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        iface.render(inputs, outputs, kFrames);
    }
    // The host's MIDI of the next block, at every position in turn.
    void queueHostMidi(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i) {
            Event e(eEventMidi);
            e.position = i % kFrames;
            e.data[0] = 0x90;
            e.data[1] = uint8_t(i % 128);
            iface.hostMidi.push_back(e);
        }
    }

    TestInterface iface;
    QuietInstrument* instrument = nullptr;
    std::vector<float> in[2], out[2];
};

} // namespace

TEST(RenderAllocation, ABurstOfEventsRendersWithoutAHeapAllocation)
{
    expectCounting();
    for (uint32_t onlyRate : {0u, 48000u}) {
        SCOPED_TRACE(onlyRate == 0 ? "without conversion" : "converting to 48 kHz");
        Host host(onlyRate);
        ASSERT_EQ(host.iface.isConverting(), onlyRate != 0);
        uint64_t allocations = 0;
        for (int block = 0; block < 24; ++block) {
            // A running transport at a changing tempo: tempo, song position
            // and clock events; 300 host MIDI events; 200 posted automation
            // events (posted from this thread, outside the counted render).
            host.iface.timeInfo.flags = TimeInfo::ePlaying;
            host.iface.timeInfo.tempo = 200.0f + float(block % 3) * 40.0f;
            host.iface.timeInfo.position = BeatTickTime::fromQuarterNotes(0.5 * block);
            host.iface.timeInfo.position.position = 0.5 * block;
            host.queueHostMidi(300);
            for (uint32_t i = 0; i < 200; ++i) {
                Event e(eEventAutomation);
                e.index = i;
                e.position = i % Host::kFrames;
                host.iface.addEvent(e);
            }
            allocations += allocationsDuring([&] { host.render(); });
        }
        EXPECT_EQ(allocations, 0u);
        EXPECT_EQ(host.iface.silentRenders, 0u);
        EXPECT_GE(host.instrument->eventsSeen, 24u * 500u);
        EXPECT_EQ(host.iface.getEventBuffer().getDroppedCount(), 0u);
    }
}

TEST(RenderAllocation, ABurstBeyondTheEventPoolIsDroppedAndCounted)
{
    expectCounting();
    Host host(0);
    const uint32_t capacity = host.iface.getEventCapacity();
    EXPECT_GE(capacity, InterfaceBase::kMainPoolCount + 550); // a block's worth of host automation
    host.queueHostMidi(capacity + 700);
    EXPECT_EQ(allocationsDuring([&] { host.render(); }), 0u);
    EXPECT_EQ(host.instrument->eventsSeen, capacity);
    EXPECT_EQ(host.iface.getEventBuffer().getDroppedCount(), 700u);
    // The elements went back: the next block has the whole pool again.
    host.queueHostMidi(capacity);
    EXPECT_EQ(allocationsDuring([&] { host.render(); }), 0u);
    EXPECT_EQ(host.instrument->eventsSeen, 2u * capacity);
    EXPECT_EQ(host.iface.getEventBuffer().getDroppedCount(), 700u);
}

TEST(RenderAllocation, PostedEventsBeyondThePoolAreDroppedWithoutGrowingIt)
{
    // The LV2 adaptor posts control-port changes from the audio thread.
    expectCounting();
    Host host(0);
    const uint32_t capacity = host.iface.getEventCapacity();
    EXPECT_EQ(allocationsDuring([&] {
                  for (uint32_t i = 0; i < capacity + 5; ++i) {
                      Event e(eEventAutomation);
                      e.index = i % 550;
                      host.iface.addEvent(e);
                  }
              }),
              0u);
    EXPECT_EQ(host.iface.getEventBuffer().getDroppedCount(), 5u);
    host.render();
    EXPECT_EQ(host.instrument->eventsSeen, capacity);
}

TEST(RenderAllocation, AutomationReportsFromTheAudioThreadNeverGrowTheirPool)
{
    expectCounting();
    Host host(0);
    // A touch, a change and a release of every host control fit; more
    // before the next idle call are dropped and counted.
    const uint32_t room = InterfaceBase::kReportPoolCount + InterfaceBase::kReportsPerParameter * 550;
    EXPECT_EQ(allocationsDuring([&] {
                  for (uint32_t i = 0; i < room + 5; ++i)
                      host.iface.addAutomationReport(i % 550, 0.5f, eActionChange);
              }),
              0u);
    EXPECT_EQ(host.iface.getDroppedReportCount(), 5u);
    host.iface.enableAutomationReports(true);
    host.iface.reportNonGUIAutomation();
    EXPECT_EQ(host.iface.reports.size(), size_t(room));
}

}  // namespace RenderAllocation_test
