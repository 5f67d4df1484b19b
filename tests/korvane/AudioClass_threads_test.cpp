// The product's audio class with one thread rendering host blocks (host MIDI,
// posted host automation, queued controller events, the host's time
// information) while another thread saves the instance or edits its rack, and
// the instance's service thread delivers what the audio thread deferred.
// ThreadSanitizer watches every run.
#include "AudioClassHost.h"

#include "src/database/ABAutomationEvent_AUDIO.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace AudioClass_threads_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

// Renders blocks on its own thread until stopped, with a host MIDI message
// at the start of every block.
class RenderThread {
public:
    explicit RenderThread(AudioClassHost& host) : m_rHost(host)
    {
        m_aThread = std::thread([this] {
            while (!m_bStop.load()) {
                QZ::AB::Event midi(QZ::AB::eEventMidi);
                midi.data[0] = 0xB0;
                midi.data[1] = 7;
                midi.data[2] = 100;
                m_rHost.interface().hostMidi = {midi};
                m_rHost.render(128);
                m_iBlocks.fetch_add(1);
            }
        });
    }
    ~RenderThread() { stop(); }
    void stop()
    {
        m_bStop = true;
        if (m_aThread.joinable())
            m_aThread.join();
    }
    int blocks() const { return m_iBlocks.load(); }
    // Returns once n more blocks have been rendered.
    void awaitBlocks(int n) const
    {
        const int target = blocks() + n;
        while (blocks() < target)
            std::this_thread::yield();
    }

private:
    AudioClassHost& m_rHost;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_iBlocks{0};
    std::thread m_aThread;
};

void postHostAutomation(AudioClassHost& host, uint32_t slot, float value)
{
    QZ::AB::Event event(QZ::AB::eEventAutomation);
    event.index = slot;
    event.setDataFloat(value);
    host.interface().addEvent(event);
}

} // namespace

TEST(AudioClassThreads, SavingWhileTheHostRendersAndAutomates)
{
    AudioClassHost host;
    insertIntoRack(host.database(), new GainStageComponent());
    insertIntoRack(host.database(), new GainStageComponent());
    RenderThread render(host);
    std::vector<std::vector<uint8_t>> states;
    for (int i = 0; i < 20; ++i) {
        render.awaitBlocks(1);
        postHostAutomation(host, uint32_t(i % 4), float(i % 5) / 4.0f);
        host.audioClass().enqueueEvent(new AUDIO::ABAutomationEvent());
        states.push_back(saveToBytes([&](QZ::GP::Stream& stream) { EXPECT_TRUE(host.audioClass().getChunk(stream)); }));
    }
    render.stop();
    for (const std::vector<uint8_t>& state : states)
        EXPECT_EQ(state.size(), states.front().size());
}

TEST(AudioClassThreads, EditingTheRackWhileTheHostRendersAndAutomates)
{
    AudioClassHost host;
    RenderThread render(host);
    std::vector<Component*> stages;
    for (int i = 0; i < 12; ++i) {
        render.awaitBlocks(1);
        if (i % 3 == 2) {
            removeFromRack(host.database(), stages.front());
            stages.erase(stages.begin());
        } else {
            auto* stage = new GainStageComponent();
            insertIntoRack(host.database(), stage);
            stages.push_back(stage);
        }
        for (Component* stage : stages)
            setGain(stage, float(i % 4) / 2.0f);
        postHostAutomation(host, uint32_t(i % 4), 0.5f);
        host.audioClass().enqueueEvent(new AUDIO::ABAutomationEvent());
    }
    render.stop();
    EXPECT_EQ(userComponents(host.rack()).size(), stages.size());
}

}  // namespace AudioClass_threads_test
