// The host interface's side of the network tempo sync: an attached service
// is active exactly while the interface is initialised and unmuted, and the
// host clock hands it a changed tempo when its role sends the host's tempo.
#include "ab/TestInterface.h"

#include "gp/src/Common/Registry_GP.h"
#include "osc/TOSCPortManager_OSC.h"

#include <gtest/gtest.h>

namespace TempoSyncService_test {

using namespace QZ::AB;
using QZ::GP::Registry;
using korvane_test::TestInterface;

namespace {

// A service whose role comes from the preference "OscNetSyncState".
struct ServiceWithState {
    explicit ServiceWithState(int state)
    {
        EXPECT_TRUE(Registry::init("QZ Korvane", "korvane-ab-tempo-sync"));
        Registry::set("OscNetSyncState", state, Registry::eSetApplication);
        service.readFromRegistry();
    }
    ~ServiceWithState()
    {
        Registry::removeAll(Registry::eSetApplication);
        Registry::deInit();
    }
    TOSCPortManager service;
};

} // namespace

TEST(TempoSyncService, ActiveExactlyWhileInitialisedAndUnmuted)
{
    TestInterface iface;
    EXPECT_EQ(iface.getTempoSyncService(), nullptr) << "none is attached by default";
    iface.attachPassThrough();
    ASSERT_TRUE(iface.init());
    TOSCPortManager service;
    iface.setTempoSyncService(&service);
    iface.doMute(false); // nothing muted: not counted, nothing changes
    EXPECT_FALSE(service.isActive());
    iface.doMute(true);
    EXPECT_FALSE(service.isActive());
    iface.doMute(true);
    iface.doMute(false);
    EXPECT_FALSE(service.isActive()) << "still muted once";
    iface.doMute(false);
    EXPECT_TRUE(service.isActive());
    iface.setTempoSyncService(nullptr);
}

TEST(TempoSyncService, TheClockSendsAChangedTempoOnlyInSendingRoles)
{
    for (int state : {0, 1, 2, 3, 4}) {
        ServiceWithState rig(state);
        TestInterface iface;
        iface.attachPassThrough();
        ASSERT_TRUE(iface.init());
        iface.notifySampleRateChange(48000);
        iface.setTempoSyncService(&rig.service);
        Clock clock(&iface, 120.0f);
        clock.start();
        clock.setTempo(133.0f);
        clock.tick(256, true);
        const bool sends = state == 1 || state == 3;
        EXPECT_DOUBLE_EQ(rig.service.getClock().getTempo(), sends ? 133.0 : 0.0) << "state " << state;
        iface.setTempoSyncService(nullptr);
    }
}

}  // namespace TempoSyncService_test
