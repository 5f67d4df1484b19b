// A parameter written on one thread (host automation, the modulation matrix)
// while a panel's poll takes over audio-side changes on another: the poll
// never mistakes a write in progress for a change of the audio side, so it
// neither writes a stale value back over the written one nor reports one to
// host automation.
#include "ParameterFixture.h"

#include "src/components/Framework/NotificationQueue_COMP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace Parameter_threads_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

// The level field read and written as the framework's adaptors do it: one
// relaxed atomic access of the live audio data.
class AtomicLevelAdaptor : public LinearValueConverter<float> {
public:
    AtomicLevelAdaptor() : LinearValueConverter<float>(0.0f, 1.0f) {}
    void onValueChanged(ComponentAudioData* data, const float& real) override
    {
        std::atomic_ref<float>(static_cast<ParamAudioData*>(data)->m_fLevel).store(real, std::memory_order_relaxed);
    }
    float getRealValue(ComponentAudioData* data) override
    {
        return std::atomic_ref<float>(static_cast<ParamAudioData*>(data)->m_fLevel).load(std::memory_order_relaxed);
    }
};

constexpr int kWrites = 20000;

// The host's value of write i: every write differs from the one before.
float hostValue(int i)
{
    return 0.05f + 0.01f * static_cast<float>(i % 90);
}

class ParameterThreads : public ParamComponentTest<false> {
protected:
    void SetUp() override
    {
        ParamComponentTest<false>::SetUp();
        m_pLevel = m_unit->m_pLevel;
        m_pLevel->setAdaptor(&m_aAdaptor);
        m_pLevel->setValue(0.5f);
    }
    void TearDown() override
    {
        m_pLevel->setAdaptor(&m_unit->m_aLevel);
        ParamComponentTest<false>::TearDown();
    }

    float liveLevel() const { return std::atomic_ref<float>(m_data->m_fLevel).load(std::memory_order_relaxed); }

    // Runs the writes on a thread that defers its notices, as the audio
    // thread does, while this thread polls as a panel's timer does.
    void writeWhilePolling(const std::function<void(int)>& write)
    {
        std::atomic<bool> done{false};
        std::thread writer([&] {
            NotificationQueue deferred;
            {
                NotificationQueue::Deferral deferral(deferred);
                for (int i = 0; i < kWrites; ++i)
                    write(i);
            }
            deferred.discard();
            done.store(true);
        });
        while (!done.load())
            m_pLevel->updateInternalValue();
        writer.join();
        m_pLevel->updateInternalValue();
    }

    AtomicLevelAdaptor m_aAdaptor;
    Parameter<float>* m_pLevel = nullptr;
};

} // namespace

TEST_F(ParameterThreads, HostAutomationKeepsItsLastValueAndIsNeverReportedBack)
{
    const size_t reports = m_db.automationCount();
    writeWhilePolling([this](int i) { m_pLevel->setNormedValueFromHost(hostValue(i)); });
    EXPECT_EQ(liveLevel(), hostValue(kWrites - 1));
    EXPECT_EQ(m_pLevel->getCachedValue(), hostValue(kWrites - 1));
    EXPECT_EQ(m_db.automationCount(), reports);
}

TEST_F(ParameterThreads, ModulationResendsNeverTurnIntoUserValues)
{
    const size_t reports = m_db.automationCount();
    writeWhilePolling([this](int i) {
        m_pLevel->setModulationOffset(i % 2 == 0 ? 0.25f : -0.25f);
        m_pLevel->sendValueToAudioEngine();
    });
    // The last offset (-0.25) applied to the user's 0.5; the user's value
    // itself never moved.
    EXPECT_EQ(liveLevel(), 0.25f);
    EXPECT_EQ(m_pLevel->getCachedValue(), 0.5f);
    float value = 0.0f;
    m_pLevel->getValue(value);
    EXPECT_EQ(value, 0.5f);
    EXPECT_EQ(m_db.automationCount(), reports);
}

} // namespace Parameter_threads_test
