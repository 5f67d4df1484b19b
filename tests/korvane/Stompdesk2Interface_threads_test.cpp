// The Stompdesk 2 interface over a simulated USB foot controller: input
// windows, calibrators, the built-in pedal's smoother, LEDs and the preset
// display, touches of assigned parameters, calibration preferences, and two
// instances sharing the device.
#include "AudioClassHost.h"
#include "FootEventSink.h"

#include "gp/src/Common/Registry_GP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Stompdesk2/Stompdesk2Interface_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/database/Stompdesk2Event_AUDIO.h"
#include "support/WaitUntil.h"
#include "xhl/src/KV2Control_XHL.h"
#include "xhl/src/SimulatedDevice_XHL.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>

namespace Stompdesk2Interface_threads_test {

namespace {

using QZ::GP::Registry;
using QZ::VANE::COMP::Stompdesk2Interface;
using QZ::XHL::SimulatedDevice;

// The device every controller of these tests gets.
SimulatedDevice* s_pDevice = nullptr;
std::unique_ptr<QZ::XHL::DeviceBackend> makeDevice()
{
    auto d = std::make_unique<SimulatedDevice>();
    d->addCandidate("Stompdesk2");
    s_pDevice = d.get();
    return d;
}

// A device with no foot controller on it: the controller never connects.
std::unique_ptr<QZ::XHL::DeviceBackend> makeEmptyDevice() { return std::make_unique<SimulatedDevice>(); }

using EventSink = korvane_test::FootEventSink;

class Stompdesk2InterfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Registry::init("QZ Korvane", "korvane-stompdesk2"));
        QZ::XHL::DeviceBackend::setFactory(&makeDevice);
        Stompdesk2Interface::resetCalibrators();
    }
    void TearDown() override
    {
        QZ::XHL::DeviceBackend::setFactory(nullptr);
        Registry::removeAll(Registry::eSetApplication);
        Registry::deInit();
    }
    // Waits until the update thread has made the display value v.
    // Up to 5 s: the update thread passes every 50 ms, slower under a
    // sanitizer.
    static bool waitForDisplay(Stompdesk2Interface& i, int control, float v)
    {
        return waitFiveSeconds([&] { return i.getDisplay(control) == v; });
    }
    // Waits until an update pass has run from its start to its end: an
    // unassigned switch held lights its LED and released puts it out, and
    // the pass that puts it out begins after the one that lit it has ended.
    static bool aWholePassRan(Stompdesk2Interface& i)
    {
        constexpr int kSwitch = 3;
        s_pDevice->setSwitch(kSwitch, true);
        const bool lit = waitForDisplay(i, kSwitch, 1.0f);
        s_pDevice->setSwitch(kSwitch, false);
        return waitForDisplay(i, kSwitch, 0.0f) && lit;
    }
    // The interface's threads' own pace, polled every 5 ms.
    template <class Condition>
    static bool waitFiveSeconds(Condition condition)
    {
        return test_support::waitUntil(std::chrono::seconds(5), condition,
                                       test_support::pauseBetweenPolls(std::chrono::milliseconds(5)));
    }
    EventSink m_aSink;
};

} // namespace

TEST_F(Stompdesk2InterfaceTest, ChangesWithinTheWindowSendNothing)
{
    Stompdesk2Interface i;
    i.setEventReceiver(&m_aSink);
    i.onHardwareStateChanged(7, 0.300f);
    i.onHardwareStateChanged(7, 0.304f);
    i.onHardwareStateChanged(7, 0.306f);
    i.onHardwareStateChanged(7, 7.0f);
    const std::vector<std::pair<int, float>> expected = {{7, 0.300f}, {7, 0.306f}, {7, 1.0f}};
    EXPECT_EQ(m_aSink.events(), expected);
    EXPECT_EQ(i.getControlValue(7), 1.0f);
    i.onHardwareStateChanged(7, std::nanf(""));
    EXPECT_EQ(i.getControlValue(7), 0.0f);
}

TEST_F(Stompdesk2InterfaceTest, Calibrators)
{
    Stompdesk2Interface::Calibrator c;
    EXPECT_EQ(c.getCalibratedValue(0.3f), 1.0f); // nothing seen yet
    c.set(0.1f, 0.9f);
    struct Case {
        float raw, expected;
    };
    for (Case k : {Case{0.126f, 0.0f}, Case{0.13f, 0.00797f}, Case{0.5f, 0.5f}, Case{0.872f, 1.0f}, Case{0.95f, 1.0f}})
        EXPECT_NEAR(c.getCalibratedValue(k.raw), k.expected, 1e-4) << k.raw;
    c.doCalibration(true);
    EXPECT_EQ(c.getCalibratedValue(0.4f), 0.5f);
    EXPECT_EQ(c.getMin(), 0.4f);
    c.getCalibratedValue(0.9f);
    EXPECT_EQ(c.getMax(), 0.9f);
    c.doCalibration(false);
    c.getCalibratedValue(0.95f);
    EXPECT_EQ(c.getMax(), 0.9f);
}

TEST_F(Stompdesk2InterfaceTest, TheBuiltInPedalIsSmoothedAtControlRate)
{
    Stompdesk2Interface i;
    i.setEventReceiver(&m_aSink);
    i.init();
    i.setSampleRate(44100.0f);
    EXPECT_NEAR(i.getControlRate(), 344.53125f, 1e-3);
    Stompdesk2Interface::getCalibrator(2).set(0.0f, 1.0f);
    i.pedalChanged(i.getHandle(), 2, 1.0f); // target 1
    i.pedalChanged(i.getHandle() + 1, 2, 0.0f); // another handle: ignored
    for (int n = 0; n < 60; ++n)
        i.onControlRate();
    std::vector<float> reported;
    for (auto [c, v] : m_aSink.events())
        if (c == 9)
            reported.push_back(v);
    ASSERT_GE(reported.size(), 5u);
    const float expected[] = {0.19f, 0.371f, 0.533f, 0.668f};
    for (int n = 0; n < 4; ++n)
        EXPECT_NEAR(reported[static_cast<size_t>(n)], expected[n], 0.001f);
    EXPECT_EQ(reported.back(), 1.0f);
    i.deInit();
}

TEST_F(Stompdesk2InterfaceTest, TheControlRateFollowsTheRacksControlPeriod)
{
    Stompdesk2Interface i;
    i.setSampleRate(48000.0f);
    i.setControlPeriod(64);
    EXPECT_FLOAT_EQ(i.getControlRate(), 750.0f);
}

TEST_F(Stompdesk2InterfaceTest, UnassignedSwitchesLightTheirLedWhileHeld)
{
    korvane_test::TestDatabase db;
    Stompdesk2Interface i(&db);
    i.setEventReceiver(&m_aSink);
    i.init();
    ASSERT_TRUE(Stompdesk2Interface::getController()->isConnected());
    s_pDevice->setSwitch(2, true);
    ASSERT_TRUE(waitForDisplay(i, 2, 1.0f));
    EXPECT_TRUE(Stompdesk2Interface::getController()->getSwitchLED(2));
    s_pDevice->setSwitch(2, false);
    ASSERT_TRUE(waitForDisplay(i, 2, 0.0f));
    EXPECT_FALSE(Stompdesk2Interface::getController()->getSwitchLED(2));
    const std::vector<std::pair<int, float>> expected = {{2, 1.0f}, {2, 0.0f}};
    EXPECT_EQ(m_aSink.events(), expected);
    i.deInit();
}

// A change from the controller's thread is work in progress until a block
// took its event (the control period after the one that saw it: the event
// queue is drained after each period's call) and an update pass followed
// (the LEDs and the display then show it); input the device holds that the
// polling thread has not yet handled is work in progress too.
TEST_F(Stompdesk2InterfaceTest, AChangeIsWorkInProgressUntilABlockTookItAndAPassFollowed)
{
    Stompdesk2Interface i;
    i.setEventReceiver(&m_aSink);
    EXPECT_FALSE(i.isWorkInProgress());
    i.onHardwareStateChanged(2, 1.0f);
    EXPECT_TRUE(i.isWorkInProgress());
    i.onTimer();
    EXPECT_TRUE(i.isWorkInProgress()) << "a pass before any block";
    i.onControlRate();
    i.onTimer();
    EXPECT_TRUE(i.isWorkInProgress()) << "a pass after the period that saw it, before its queue was drained";
    i.onControlRate();
    EXPECT_TRUE(i.isWorkInProgress()) << "taken, no pass since";
    i.onTimer();
    EXPECT_FALSE(i.isWorkInProgress());
    i.onHardwareStateChanged(2, 1.001f);
    EXPECT_FALSE(i.isWorkInProgress()) << "a change within the window is none";

    s_pDevice->setSwitch(4, true);
    EXPECT_TRUE(i.isWorkInProgress()) << "the device's input, not yet polled";
    waitFiveSeconds([&] { return !i.isWorkInProgress(); });
    EXPECT_FALSE(i.isWorkInProgress()) << "polled (this interface is no callback: nothing reaches it)";
    s_pDevice->setSwitch(4, false);
}

// Without a connected controller an update pass shows nothing of a change
// (no lights, no display) and comes once a second: a change (a pedal an
// instance's state sets as it starts) is done once a block took its event.
TEST_F(Stompdesk2InterfaceTest, WithoutAControllerAChangeIsDoneOnceABlockTookIt)
{
    QZ::XHL::DeviceBackend::setFactory(&makeEmptyDevice);
    Stompdesk2Interface i;
    ASSERT_FALSE(Stompdesk2Interface::getController()->isConnected());
    i.setEventReceiver(&m_aSink);
    i.setPedalValue(0.5f);
    EXPECT_TRUE(i.isWorkInProgress());
    i.onControlRate();
    EXPECT_TRUE(i.isWorkInProgress()) << "the period that saw it, before its queue was drained";
    i.onControlRate();
    EXPECT_FALSE(i.isWorkInProgress()) << "taken, and no pass has anything of it to show";
    const std::vector<std::pair<int, float>> expected = {{Stompdesk2Interface::ePedal, 0.5f}};
    EXPECT_EQ(m_aSink.events(), expected);
}

// An audio class whose preset manager has a bank with a selected preset.
struct BankSink : EventSink {
    QZ::PM::MGR::BankManager* getBankManager() const override { return &m_aBanks; }
    mutable korvane_test::FakeBankManager m_aBanks;
};

// The display shows the selected preset, counted from one, once the
// instance's audio runs (its preset manager is made after the Database).
TEST_F(Stompdesk2InterfaceTest, TheDisplayShowsTheSelectedPresetCountedFromOne)
{
    korvane_test::TestDatabase db;
    for (int selected : {4, 0}) {
        BankSink sink; // set up before the update thread reads it
        sink.m_aBanks.m_iSelectedBank = 0;
        sink.m_aBanks.m_aBank.m_iSelected = selected;
        Stompdesk2Interface i(&db);
        i.setEventReceiver(&sink);
        i.init();
        ASSERT_TRUE(Stompdesk2Interface::getController()->isConnected());
        ASSERT_TRUE(aWholePassRan(i));
        EXPECT_EQ(i.getDisplay(Stompdesk2Interface::ePresetDisplay), 0.0f) << "no audio yet";
        i.onControlRate(); // the first control period: the instance is up
        ASSERT_TRUE(waitForDisplay(i, Stompdesk2Interface::ePresetDisplay, float(selected + 1))) << selected;
        EXPECT_EQ(Stompdesk2Interface::getController()->getPresetNr(), selected + 1);
        i.deInit();
    }
}

// A host that records the touches and releases of automation slots.
struct TouchHost : korvane_test::TestHost {
    TouchHost() : TestHost(2, 2) {}
    void touchAutomationParameter(uint32_t slot, QZ::AB::eThread) override { record("touch " + std::to_string(slot)); }
    void releaseAutomationParameter(uint32_t slot, QZ::AB::eThread) override
    {
        record("release " + std::to_string(slot));
    }
    void record(const std::string& call)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_aCalls.push_back(call);
    }
    std::vector<std::string> calls()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_aCalls;
    }
    std::mutex m_lock;
    std::vector<std::string> m_aCalls;
};

struct HostedSink : EventSink {
    QZ::AB::InterfaceBase* getHostInterface() const override { return &m_aHost; }
    mutable TouchHost m_aHost;
};

// The product's Database with that audio class, as a plug-in instance has it.
class HostedDatabase : public QZ::VANE::DB::Database {
public:
    explicit HostedDatabase(HostedSink& sink)
    {
        setIInstrument(&sink);
        init();
        setSampleRate(44100.0f);
    }
    ~HostedDatabase() override
    {
        deInit();
        setIInstrument(nullptr);
    }
};

// A control assigned to an automatable parameter touches it at its first
// change and releases it ten update passes after its last: not at the
// ninth pass, at the tenth. The passes are this test's own: an interface
// of the instance's Database that runs no update thread, its passes called
// here (the instance's own interface sees none of these changes).
TEST_F(Stompdesk2InterfaceTest, AnAssignedControlIsTouchedAtOnceAndReleasedTenPassesAfterItsLastChange)
{
    HostedSink sink;
    HostedDatabase db(sink);
    auto* silent = db.getSoundDatabase()->getRack()->getTuner()->getAudio()->findParameterByID("sM");
    db.getRealTimeControlDB()->getRemoteControlDB().setRemoteControl(silent, QZ::VANE::DB::RealFingerprint{0x0018u});
    Stompdesk2Interface i(&db);
    i.setEventReceiver(&sink);
    i.onHardwareStateChanged(Stompdesk2Interface::eSwitch1, 1.0f);
    std::vector<std::string> calls = sink.m_aHost.calls();
    ASSERT_EQ(calls.size(), 1u);
    const std::string slot = calls[0].substr(calls[0].find(' '));
    EXPECT_EQ(calls[0], "touch" + slot);
    for (int pass = 1; pass <= 3; ++pass)
        i.onTimer();
    i.onHardwareStateChanged(Stompdesk2Interface::eSwitch1, 0.0f);
    EXPECT_EQ(sink.m_aHost.calls().size(), 1u) << "the grab is held: no second touch";
    for (int pass = 1; pass < 10; ++pass) {
        i.onTimer();
        EXPECT_EQ(sink.m_aHost.calls().size(), 1u) << "released at pass " << pass << " after the last change";
    }
    i.onTimer();
    calls = sink.m_aHost.calls();
    EXPECT_EQ(calls, (std::vector<std::string>{"touch" + slot, "release" + slot})) << "the tenth pass releases it";
    i.onTimer();
    EXPECT_EQ(sink.m_aHost.calls().size(), 2u);
}

TEST_F(Stompdesk2InterfaceTest, TwoInstancesShareTheDevice)
{
    auto first = std::make_unique<Stompdesk2Interface>();
    EXPECT_TRUE(Stompdesk2Interface::getStompdeskDefaultActive());
    Stompdesk2Interface second;
    EXPECT_FALSE(Stompdesk2Interface::getStompdeskDefaultActive());
    first->init();
    second.init();
    EXPECT_TRUE(first->isActive());
    EXPECT_FALSE(second.isActive());
    // Only the active instance reaches the device.
    second.setEventReceiver(&m_aSink);
    second.onHardwareStateChanged(0, 1.0f);
    second.setDisplay(0, 1.0f);
    EXPECT_FALSE(Stompdesk2Interface::getController()->getSwitchLED(0));
    // Removing the active one hands over and resets the other's values, so
    // its next pass sends its LEDs again.
    first->deInit();
    first.reset();
    EXPECT_TRUE(second.isActive());
    EXPECT_EQ(second.getDisplay(0), 0.0f);
    EXPECT_EQ(second.getControlValue(0), 0.0f);
    second.setActive(false);
    EXPECT_FALSE(second.isActive());
    EXPECT_EQ(Stompdesk2Interface::getController()->getActiveCallbackHandle(), 0u);
    second.deInit();
}

TEST_F(Stompdesk2InterfaceTest, CalibrationPreferences)
{
    Registry::set("AutoCalibrateDK2Min", 0.2f, Registry::eSetApplication);
    Registry::set("AutoCalibrateDK2Max", 0.8f, Registry::eSetApplication);
    {
        Stompdesk2Interface i;
        i.init();
        EXPECT_EQ(Stompdesk2Interface::getCalibrator(2).getMin(), 0.2f);
        EXPECT_EQ(Stompdesk2Interface::getCalibrator(2).getMax(), 0.8f);
        EXPECT_EQ(Stompdesk2Interface::getCalibrator(0).getMin(), 10000.0f);
        Stompdesk2Interface::getCalibrator(1).set(0.1f, 0.7f);
        i.deInit();
    }
    float v = 0.0f;
    Registry::get("AutoCalibrateDK2Ext2Max", 0.0f, v, Registry::eGetApplication);
    EXPECT_EQ(v, 0.7f);
    Registry::get("AutoCalibrateDK2Ext2Min", 0.0f, v, Registry::eGetApplication);
    EXPECT_EQ(v, 0.1f);
    // Nothing changed: nothing written.
    EXPECT_FALSE(Registry::get("AutoCalibrateDK2Ext1Min", 0.0f, v, Registry::eGetApplication) && v != 10000.0f);
}

TEST_F(Stompdesk2InterfaceTest, CalibrationRunsUntilConfirmed)
{
    Stompdesk2Interface i;
    i.init();
    Stompdesk2Interface::doCalibration();
    EXPECT_TRUE(Stompdesk2Interface::getCalibrator(2).isCalibrating());
    unsigned done = 0;
    Registry::get("DK2Calibrated", 0u, done, Registry::eGetApplication);
    EXPECT_EQ(done, 1u);
    i.pedalChanged(i.getHandle(), 0, 0.25f);
    i.pedalChanged(i.getHandle(), 0, 0.75f);
    Stompdesk2Interface::endCalibration();
    EXPECT_FALSE(Stompdesk2Interface::getCalibrator(0).isCalibrating());
    EXPECT_EQ(Stompdesk2Interface::getCalibrator(0).getMin(), 0.25f);
    EXPECT_EQ(Stompdesk2Interface::getCalibrator(0).getMax(), 0.75f);
    i.deInit();
}

}  // namespace Stompdesk2Interface_threads_test
