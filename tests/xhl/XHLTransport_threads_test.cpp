// The polling thread and the transport against the simulated device:
// candidate matching, the connect sequence and its failures, input passes,
// plugging and unplugging.
#include "xhl/src/HelperPOSIX_XHL.h"
#include "xhl/src/KV2Control_XHL.h"
#include "xhl/src/Pedal_XHL.h"
#include "xhl/src/SimulatedDevice_XHL.h"
#include "xhl/XHLRecorder.h"

#include <gtest/gtest.h>

namespace XHLTransport_threads_test {

using namespace QZ::XHL;
using xhl_test::Recorder;

namespace {

// Gives each test a fresh KV2Control on top of a simulated device, with a Recorder as its client.
// A test first adds candidates or sets failures on the device, then calls start, which registers
// the recorder and initialises the control. After that it changes the device and waits for the
// recorder's text, because input passes and unplugging are handled on the polling thread. The
// control owns the device; the fixture keeps only a plain pointer for steering it.
struct Transport : ::testing::Test {
    Transport()
    {
        auto d = std::make_unique<SimulatedDevice>();
        // Taken before the move below, which leaves d empty.
        device = d.get();
        kv2 = std::make_unique<KV2Control>(std::move(d));
        kv2->getHelper()->setTiming({2, 10, 20, 0});
    }
    HelperPOSIX& helper() { return static_cast<HelperPOSIX&>(*kv2->getHelper()); }
    void start()
    {
        // The recorder is registered before init so that it also hears the first "connected". The
        // call fills in handle, which the tests expect to be 1 in the logged texts.
        kv2->addCallback(&client, handle);
        kv2->init();
    }
    SimulatedDevice* device = nullptr;
    std::unique_ptr<KV2Control> kv2;
    Recorder client;
    unsigned long handle = 0;
};

} // namespace

TEST_F(Transport, ACandidateOfAnotherNameIsOpenedReadAndClosedOnce)
{
    device->addCandidate("Stompdesk1");
    device->addCandidate("Stompdesk2", 0x0207);
    start();
    ASSERT_TRUE(kv2->isConnected());
    EXPECT_EQ(device->getOpenCount(0), 1);
    EXPECT_EQ(device->getOpenCount(1), 1);
    EXPECT_EQ(device->getCloseCount(), 1);
    EXPECT_EQ(kv2->getFirmwareVersion(), 0x0207);
    std::vector<std::string> seq;
    std::vector<uint64_t> autoMessages;
    for (auto& e : device->getLog()) {
        seq.push_back(e.what);
        if (e.what == "method 5")
            autoMessages = e.scalars;
    }
    // Only the first ten steps are compared, since polling may add more entries. Candidate 0 is
    // opened, read and closed before candidate 1 is opened, and the callbacks are registered
    // before the automatic messages are switched on.
    EXPECT_EQ(std::vector<std::string>(seq.begin(), seq.begin() + 10),
              (std::vector<std::string>{"enumerate", "open 0", "method 3", "close", "open 1", "method 3", "register 2",
                                        "register 1", "register 3", "method 5"}));
    EXPECT_EQ(autoMessages, (std::vector<uint64_t>{1, 2, 0}));
    EXPECT_TRUE(client.waitFor("connected"));
}

TEST_F(Transport, TheNameIsReadWithinTheRecordOnly)
{
    device->addCandidate("x");
    std::vector<uint8_t> rec(110, 'A'); // no terminating zero anywhere
    device->setInfoRecord(0, rec);
    // Eleven bytes are the ten letters and the terminating zero, so the name ends there although
    // more A's follow.
    std::memcpy(rec.data() + 37, "Stompdesk2", 11);
    EXPECT_EQ(HelperPOSIX::productNameOf(rec.data()), "Stompdesk2");
    start();
    EXPECT_FALSE(kv2->isConnected());
    EXPECT_EQ(helper().getLastTrace(), "Hardware not found.");
}

TEST_F(Transport, ConnectFailuresAreTracedAndLeaveItDisconnected)
{
    struct Case {
        bool candidate;
        SimulatedDevice::eStep step;
        const char* trace;
    };
    const std::vector<Case> cases = {
        {false, SimulatedDevice::eFailTransfers, "Hardware not found."},
        {true, SimulatedDevice::eFailInfo, "Hardware not found."},
        {true, SimulatedDevice::eFailOpen, "Device open failed"},
        {true, SimulatedDevice::eFailRegisterDigital, "DigitalInputCallback connection failed"},
        {true, SimulatedDevice::eFailRegisterAnalog, "AnalogInputCallback connection failed"},
        {true, SimulatedDevice::eFailAutoMessages, "AutoMessage connection failed"},
    };
    for (const Case& k : cases) {
        // Each case builds its own device and control, so a failure set for one cannot reach the
        // next.
        auto d = std::make_unique<SimulatedDevice>();
        SimulatedDevice* dev = d.get();
        KV2Control c(std::move(d));
        if (k.candidate)
            dev->addCandidate("Stompdesk2");
        dev->failStep(k.step);
        Recorder r;
        unsigned long h;
        c.addCallback(&r, h);
        c.init();
        EXPECT_FALSE(c.isConnected()) << k.trace;
        EXPECT_EQ(static_cast<HelperPOSIX*>(c.getHelper())->getLastTrace(), k.trace);
        for (auto& s : r.log())
            EXPECT_NE(s, "connected");
    }
}

TEST_F(Transport, SwitchesAreActiveLowOnceTheFirstCompletionArrived)
{
    device->addCandidate("Stompdesk2");
    // Set before start, so the first report has to show a switch that is already held.
    device->setSwitch(3, true); // held before the first completion
    EXPECT_FALSE(helper().isCallbackActive(ControllerBase::eSwitches));
    start();
    // Seeing this text proves that a completion was handled; only then are the active flags
    // checked.
    ASSERT_TRUE(client.waitFor("switch 1 3 on"));
    EXPECT_TRUE(helper().isCallbackActive(ControllerBase::eSwitches));
    EXPECT_TRUE(helper().isCallbackActive(ControllerBase::ePedals));
    device->setSwitch(3, false);
    EXPECT_TRUE(client.waitFor("switch 1 3 off"));
    device->setSwitch(6, true);
    EXPECT_TRUE(client.waitFor("switch 1 6 on"));
}

TEST_F(Transport, PedalBytesAreBigEndianTwelveBit)
{
    device->addCandidate("Stompdesk2");
    kv2->getPedal(0)->setThreshold(0.005);
    device->setPedal(0, 0);
    start();
    device->waitForServices(3);
    // High byte first, 0x0F and 0xFF make 0x0FFF, or 4095, the largest twelve-bit value, hence the
    // expected 1.0.
    device->setAnalogBytes({0x0F, 0xFF});
    // Waits for at most 100 further services, so a missing report ends in a failed assertion and
    // not in a hang.
    for (int i = 0; i < 100 && client.pedals().empty(); ++i)
        device->waitForServices(1);
    ASSERT_FALSE(client.pedals().empty());
    EXPECT_EQ(client.pedals().back(), 1.0f);
}

TEST_F(Transport, UnplugAndReplug)
{
    device->addCandidate("Stompdesk2");
    start();
    ASSERT_TRUE(kv2->isConnected());
    device->unplug();
    ASSERT_TRUE(client.waitFor("disconnected"));
    EXPECT_FALSE(kv2->isConnected());
    EXPECT_FALSE(helper().isPolling());
    EXPECT_FALSE(device->isOpen());
    // The log still holds the "connected" of the first start, which would satisfy the wait below
    // before the replug was noticed.
    client.clear();
    device->plug();
    ASSERT_TRUE(client.waitFor("connected"));
    EXPECT_TRUE(kv2->isConnected());
    device->setSwitch(0, true);
    EXPECT_TRUE(client.waitFor("switch 1 0 on"));
}

TEST_F(Transport, TransfersOnAClosedDeviceFail)
{
    device->addCandidate("Stompdesk2");
    start();
    device->unplug();
    ASSERT_TRUE(client.waitFor("disconnected"));
    // With the device gone the call reports failure, yet the LED state is kept and can be read
    // back.
    EXPECT_FALSE(kv2->setSwitchLED(handle, 0, true));
    EXPECT_TRUE(kv2->getSwitchLED(0)); // stored anyway
}

}  // namespace XHLTransport_threads_test
