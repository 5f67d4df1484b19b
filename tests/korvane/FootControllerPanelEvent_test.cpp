// A foot-controller panel's click reaches the audio class as the hardware's
// event, queued and processed on the audio thread at the next block.
#include "AudioClassHost.h"

#include "src/components/Stompdesk2/Stompdesk2MidUI_COMP.h"
#include "src/components/ZOVuruzi/FootControllerPanelEvent_COMP.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"
#include "src/database/Stompdesk2Event_AUDIO.h"
#include "src/database/ZOVuruziEvent_AUDIO.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

namespace FootControllerPanelEvent_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

// The product's audio class recording the foot-controller events it handles
// and the thread that handles them.
class ClickProbe : public TestAudioClass {
public:
    using TestAudioClass::TestAudioClass;
    // Records foot-controller events and then forwards whatever came in, so the product's own
    // handling still runs. The cast yields null for other event kinds, which are therefore not
    // recorded.
    void processEvent(const AUDIO::Event& event) override
    {
        if (const auto* foot = dynamic_cast<const AUDIO::FootControllerEvent*>(&event)) {
            events.push_back({foot->getEventType(), foot->getNumSwitch(), foot->getValue()});
            threads.push_back(std::this_thread::get_id());
        }
        TestAudioClass::processEvent(event);
    }
    struct Seen {
        int32_t type;
        int number;
        float value;
    };
    // The two vectors grow together, so threads[i] is the thread that handled events[i]. They have
    // no lock: a test may read them only while no render thread is running.
    std::vector<Seen> events;
    std::vector<std::thread::id> threads;
};

class ClickHost {
public:
    // The probe is attached before init and before the sample rate is announced, so it is already
    // in place when both calls are made.
    ClickHost()
    {
        m_pClass = new ClickProbe(&m_aInterface);
        m_aInterface.attachInstrument(m_pClass);
        m_aInterface.init();
        m_aInterface.notifySampleRateChange(44100);
        m_pClass->setOverloadGuardEnabled(false);
    }
    ClickProbe& audioClass() { return *m_pClass; }
    void renderOnAnotherThread(uint32_t frames)
    {
        // Each buffer holds two channels one after the other. With 128 frames it has 256 floats,
        // and the second channel starts at index 128.
        std::vector<float> in(2 * frames, 0.0f), out(2 * frames, 0.0f);
        std::thread audio([&] {
            float* inputs[2] = {in.data(), in.data() + frames};
            float* outputs[2] = {out.data(), out.data() + frames};
            m_aInterface.renderHostBlock(inputs, outputs, frames);
        });
        // The id has to be read before the join, because a joined std::thread no longer represents
        // a thread and returns the default id.
        audioThread = audio.get_id();
        // Joining makes what the audio thread recorded visible to the test thread, which is why
        // the probe needs no lock.
        audio.join();
    }
    std::thread::id audioThread;

private:
    TestHost m_aInterface{2, 2};
    ClickProbe* m_pClass = nullptr; // owned by the interface
};

} // namespace

TEST(FootControllerPanelEvent, AClickIsQueuedAndHandledAtTheNextBlock)
{
    ClickHost host;
    DB::Database* database = &host.audioClass().database();
    EXPECT_TRUE(COMP::FootControllerPanelEvent::post<AUDIO::ZOVuruziEvent>(database, 1, 1.0f));
    EXPECT_TRUE(COMP::FootControllerPanelEvent::post<AUDIO::Stompdesk2Event>(database, 6, 1.0f));
    // The value 2 lies outside the range on purpose; it has to arrive as 1.
    EXPECT_TRUE(COMP::FootControllerPanelEvent::post<AUDIO::Stompdesk2Event>(database, 9, 2.0f));
    EXPECT_TRUE(host.audioClass().events.empty()) << "nothing is processed on the posting thread";
    host.renderOnAnotherThread(128);
    // One block of 128 frames empties the queue of all three posts, in the order in which they
    // were posted.
    ASSERT_EQ(host.audioClass().events.size(), 3u);
    EXPECT_EQ(host.audioClass().events[0].type, int32_t(AUDIO::eZOVuruziEvent));
    EXPECT_EQ(host.audioClass().events[0].number, 1);
    EXPECT_EQ(host.audioClass().events[1].type, int32_t(AUDIO::eStompdesk2Event));
    EXPECT_EQ(host.audioClass().events[1].number, 6);
    EXPECT_EQ(host.audioClass().events[2].value, 1.0f) << "values are limited to 0..1";
    for (const std::thread::id& id : host.audioClass().threads)
        EXPECT_EQ(id, host.audioThread);
}

// A null database gives a false return and no crash, so a panel without one can still be clicked.
TEST(FootControllerPanelEvent, NothingIsSentWithoutAnAudioClass)
{
    EXPECT_FALSE(COMP::FootControllerPanelEvent::post<AUDIO::ZOVuruziEvent>(nullptr, 0, 1.0f));
}

TEST(FootControllerPanelEvent, TheStompdeskPanelsKickDownSwitchSendsControl6WithItsValue)
{
    ClickHost host;
    COMP::Stompdesk2MidUI panel;
    panel.setDatabase(&host.audioClass().database());
    auto* kickDown = new QZ::XGL::SwitchControl();
    // The ID has to equal the 105 passed to the panel's event handler below, since that number is
    // the only link between the event and this switch.
    kickDown->setID(105);
    panel.addControl(kickDown);
    // The handler gets no data with the event, so the value it sends has to come from the switch.
    // It must be set before each call.
    kickDown->setValue(1);
    EXPECT_TRUE(panel.onEventControlData(105, nullptr));
    kickDown->setValue(0);
    EXPECT_TRUE(panel.onEventControlData(105, nullptr));
    // Both clicks are handled in this one block and stay separate events: control 6 with 1, then
    // control 6 with 0.
    host.renderOnAnotherThread(128);
    ASSERT_EQ(host.audioClass().events.size(), 2u);
    EXPECT_EQ(host.audioClass().events[0].type, int32_t(AUDIO::eStompdesk2Event));
    EXPECT_EQ(host.audioClass().events[0].number, 6);
    EXPECT_EQ(host.audioClass().events[0].value, 1.0f);
    EXPECT_EQ(host.audioClass().events[1].number, 6);
    EXPECT_EQ(host.audioClass().events[1].value, 0.0f);
}

}  // namespace FootControllerPanelEvent_test
