// The host's state calls against the instance's other threads: the product's
// audio class restores and saves its state back to back, as a host's state
// thread does, while another thread renders host blocks with host
// automation (the metronome shown and clicking at its own tempo, the tuner
// on with its strobe and reference tone) and the instance's service thread
// delivers the notifications the audio thread deferred. ThreadSanitizer
// watches every run; every save gives back the state just restored.
#include "ProductAudioClass.h"

#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Metronom/MetronomAU_COMP.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace StateCalls_threads_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

class Instance {
public:
    Instance() : m_aInterface(2, 2)
    {
        m_pClass = new ProductAudioClass(&m_aInterface);
        m_aInterface.attachInstrument(m_pClass);
        m_aInterface.setEventFilter(QZ::AB::InterfaceBase::eFilterHostMidi | QZ::AB::InterfaceBase::eFilterAutomation);
        m_aInterface.init();
        m_aInterface.notifySampleRateChange(44100);
        m_pClass->setOverloadGuardEnabled(false);
    }
    ~Instance() { stopAudio(); }

    DB::Rack& rack() { return *m_pClass->database().getSoundDatabase()->getRack(); }
    void set(COMP::Component* component, const char* id, float value)
    {
        component->getAudio()->findParameterByID(id)->setValue(value);
    }

    // The host's state calls, as the host library makes them.
    std::vector<uint8_t> save()
    {
        QZ::GP::MemoryStream stream;
        EXPECT_TRUE(stream.init(QZ::GP::IStorage::eReadWrite, 0x40000, 1.0f));
        EXPECT_TRUE(m_pClass->getChunk(stream, false));
        return std::vector<uint8_t>(stream.getBuffer(), stream.getBuffer() + stream.getPos());
    }
    bool restore(std::vector<uint8_t> bytes)
    {
        QZ::GP::MemoryStream stream;
        return stream.init(QZ::GP::IStorage::eRead, bytes.data(), bytes.size()) &&
               m_pClass->setChunk(stream, false);
    }

    // Renders 128-frame blocks on their own thread, each with a host
    // automation value, until stopAudio.
    void startAudio()
    {
        m_aAudio = std::thread([this] {
            std::vector<float> in(256, 0.25f);
            std::vector<float> out(256);
            float* inputs[2] = {in.data(), in.data() + 128};
            float* outputs[2] = {out.data(), out.data() + 128};
            for (uint32_t n = 0; !m_bStop.load(); ++n) {
                QZ::AB::Event automation(QZ::AB::eEventAutomation);
                automation.index = n % 8;
                automation.setDataFloat(static_cast<float>(n % 5) / 4.0f);
                m_aInterface.addEvent(automation);
                m_aInterface.renderHostBlock(inputs, outputs, 128);
                m_iBlocks.fetch_add(1);
            }
        });
    }
    void stopAudio()
    {
        m_bStop = true;
        if (m_aAudio.joinable())
            m_aAudio.join();
    }
    // Returns once n more blocks have been rendered.
    void awaitBlocks(int n)
    {
        const int target = m_iBlocks.load() + n;
        while (m_iBlocks.load() < target)
            std::this_thread::yield();
    }

private:
    TestHost m_aInterface;
    ProductAudioClass* m_pClass = nullptr; // owned by the interface
    std::thread m_aAudio;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_iBlocks{0};
};

} // namespace

TEST(StateCallsThreads, RestoreAndSaveBackToBackWhileAudioAndServiceRun)
{
    Instance instance;
    COMP::Component* metronome = instance.rack().getMetronom();
    COMP::Component* tuner = instance.rack().getTuner();
    ASSERT_NE(metronome, nullptr);
    ASSERT_NE(tuner, nullptr);
    metronome->setComponentVisible(true);
    instance.set(metronome, "Pwr", 1.0f);
    instance.set(metronome, "Sn", 0.0f); // its own tempo: it clicks and feeds the time information
    tuner->resume();
    instance.set(tuner, "str", 1.0f);

    // Two states that differ in every setting the fixed components hand to
    // the audio thread.
    instance.set(metronome, "Tmp", 120.0f);
    instance.set(metronome, "Vl", 0.5f);
    instance.set(tuner, "Fo", 0.0f);
    instance.set(tuner, "sM", 0.0f);
    const std::vector<uint8_t> a = instance.save();
    instance.set(metronome, "Tmp", 90.0f);
    instance.set(metronome, "Vl", 0.9f);
    instance.set(metronome, "Mu", 1.0f);
    static_cast<COMP::MetronomAU*>(metronome->getAudio())->setMetrumIndex(6);
    instance.set(tuner, "Fo", 1.0f);
    instance.set(tuner, "sM", 1.0f);
    instance.set(tuner, "cnt", 1.0f);
    const std::vector<uint8_t> b = instance.save();
    ASSERT_NE(a, b);

    instance.startAudio();
    for (int round = 0; round < 6; ++round) {
        instance.awaitBlocks(2);
        const std::vector<uint8_t>& state = round % 2 == 0 ? a : b;
        ASSERT_TRUE(instance.restore(state)) << round;
        EXPECT_EQ(instance.save(), state) << round;
    }
    instance.stopAudio();
}

} // namespace StateCalls_threads_test
