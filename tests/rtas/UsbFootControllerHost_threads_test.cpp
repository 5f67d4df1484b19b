// The USB foot controller in a plug-in instance: a simulated device plugged
// in (the device backend the tests install) sends its switch presses into
// the rack, where a switch assigned to the tuner's "Silent Mode" silences
// it; without a device (the default backend) the instance runs as before.
// (The file sorts after Startup_test.cpp: its instances run after the
// start-up tests, which expect the process's first instance.)
#include "HostInstance.h"
#include "support/WaitUntil.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/components/Stompdesk2/Stompdesk2Interface_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "xhl/src/KV2Control_XHL.h"
#include "xhl/src/SimulatedDevice_XHL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace UsbFootControllerHost_threads_test {

using rtas_test::HostInstance;
using namespace QZ;

namespace {

constexpr uint32_t kFrames = 512;
// The Stompdesk 2's first switch ("DK2 Switch 1").
const VANE::DB::RealFingerprint kSwitch1{0x0018u};

XHL::SimulatedDevice* s_pDevice = nullptr;
std::unique_ptr<XHL::DeviceBackend> pluggedController()
{
    auto device = std::make_unique<XHL::SimulatedDevice>();
    device->addCandidate("Stompdesk2");
    s_pDevice = device.get();
    return device;
}

// A 330 Hz sine on both inputs, one block.
std::vector<std::vector<float>> sineBlock(uint32_t& phase)
{
    std::vector<float> c(kFrames);
    for (uint32_t i = 0; i < kFrames; ++i, ++phase)
        c[i] = 0.3f * float(std::sin(2.0 * M_PI * 330.0 * phase / 48000.0));
    return {c, c};
}

float peakOf(const std::vector<std::vector<float>>& out)
{
    float peak = 0.0f;
    for (const auto& c : out)
        for (float s : c)
            peak = std::max(peak, std::fabs(s));
    return peak;
}

VANE::COMP::ParameterBase* silentModeOf(HostInstance& instance)
{
    VANE::DB::Database* db = instance.audioClass()->getDatabasePtr();
    return db->getSoundDatabase()->getRack()->getTuner()->getAudio()->findParameterByID("sM");
}

bool isOn(VANE::COMP::ParameterBase* parameter)
{
    bool on = false;
    parameter->getValue(on);
    return on;
}

class FootControllerHost : public ::testing::Test {
protected:
    void TearDown() override
    {
        XHL::DeviceBackend::setFactory(nullptr);
        s_pDevice = nullptr;
    }
};

} // namespace

TEST_F(FootControllerHost, APluggedControllersSwitchReachesTheRack)
{
    XHL::DeviceBackend::setFactory(&pluggedController);
    HostInstance instance;
    ASSERT_TRUE(instance.initialised);
    ASSERT_NE(s_pDevice, nullptr);
    ASSERT_NE(XHL::KV2Control::instance(), nullptr);
    EXPECT_TRUE(XHL::KV2Control::instance()->isConnected());
    VANE::DB::Database* db = instance.audioClass()->getDatabasePtr();
    ASSERT_TRUE(db->getStompdesk2Interface()->isActive());
    VANE::COMP::ParameterBase* silent = silentModeOf(instance);
    db->getRealTimeControlDB()->getRemoteControlDB().setRemoteControl(silent, kSwitch1);

    uint32_t phase = 0;
    for (int b = 0; b < 20; ++b)
        instance.render(sineBlock(phase), kFrames);
    EXPECT_GT(peakOf(instance.render(sineBlock(phase), kFrames)), 0.05f);

    s_pDevice->setSwitch(0, true);
    // The polling thread reads the press and queues the event; the blocks
    // take it up. Up to 5 s of waiting (slow under a sanitizer).
    const auto renderAWhile = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        instance.render(sineBlock(phase), kFrames);
    };
    ASSERT_TRUE(test_support::waitUntil(std::chrono::seconds(5), [&] { return isOn(silent); }, renderAWhile));
    for (int b = 0; b < 4; ++b)
        instance.render(sineBlock(phase), kFrames);
    EXPECT_LT(peakOf(instance.render(sineBlock(phase), kFrames)), 1e-6f);

    // Releasing keeps the mode; the next press toggles it back.
    s_pDevice->setSwitch(0, false);
    s_pDevice->waitForServices(3);
    s_pDevice->setSwitch(0, true);
    test_support::waitUntil(std::chrono::seconds(5), [&] { return !isOn(silent); }, renderAWhile);
    EXPECT_FALSE(isOn(silent));
}

TEST_F(FootControllerHost, WithoutADeviceTheInstanceRunsAsBefore)
{
    HostInstance instance; // the default backend: none
    ASSERT_TRUE(instance.initialised);
    ASSERT_NE(XHL::KV2Control::instance(), nullptr);
    EXPECT_FALSE(XHL::KV2Control::instance()->isConnected());
    VANE::DB::Database* db = instance.audioClass()->getDatabasePtr();
    db->getRealTimeControlDB()->getRemoteControlDB().setRemoteControl(silentModeOf(instance), kSwitch1);
    uint32_t phase = 0;
    for (int b = 0; b < 20; ++b)
        instance.render(sineBlock(phase), kFrames);
    EXPECT_GT(peakOf(instance.render(sineBlock(phase), kFrames)), 0.05f);
    EXPECT_FALSE(isOn(silentModeOf(instance)));
}

}  // namespace UsbFootControllerHost_threads_test
