// Two tempo-sync services on the loopback address, each with its socket
// threads: they discover each other, the master's tempo reaches the other's
// clock, and the slave's clock becomes synchronised to the master's.
#include "OSCTestKit.h"

#include "osc/TOSCPortManager_OSC.h"

namespace OSCLoopback_threads_test {

using namespace osc_test;

namespace {

// Ping targets: only the other service (tests never broadcast).
void pingOnly(TOSCPortManager& manager, unsigned port)
{
    for (int32_t i = 0; i < TOSCPortManager::kPingTargetCount; ++i)
        manager.setPingTarget(i, i == 0 ? loopback(port) : TUDPAddress());
}

} // namespace

TEST(OSCLoopback, TwoServicesDiscoverShareTempoAndSynchronise)
{
    Preferences preferences("korvane-osc-loop-alpha");
    const unsigned alphaPort = freePort();
    const unsigned betaPort = freePort();
    ASSERT_NE(alphaPort, betaPort);

    Preferences::set("OscLocalIdent", std::string("Alpha"));
    Preferences::set("OscLocalPort", int(alphaPort));
    Preferences::set("OscNetSyncState", 1);
    TOSCPortManager alpha;
    ASSERT_TRUE(alpha.initialize());

    ASSERT_TRUE(Registry::changeKey("com.quazar.korvane-osc-loop-beta"));
    Registry::removeAll(Registry::eSetApplication);
    Preferences::set("OscLocalIdent", std::string("Beta"));
    Preferences::set("OscLocalPort", int(betaPort));
    Preferences::set("OscTarget1", "Alpha|127.0.0.1|" + std::to_string(alphaPort));
    Preferences::set("OscTimeMasterIdent", std::string("Alpha"));
    Preferences::set("OscNetSyncState", 2);
    TOSCPortManager beta;
    ASSERT_TRUE(beta.initialize());
    EXPECT_EQ(beta.getClock().getState(), TOSCClock::eSlave);
    EXPECT_EQ(alpha.getClock().getState(), TOSCClock::eMaster);

    ASSERT_TRUE(alpha.start());
    ASSERT_TRUE(beta.start());
    alpha.setActive(true);
    beta.setActive(true);
    pingOnly(alpha, betaPort);
    pingOnly(beta, alphaPort);
    alpha.sendPing();
    beta.sendPing();

    bool tempoSent = false;
    // About 4 s of blocks at most; requests go out once a second.
    for (int block = 0; block < 400; ++block) {
        alpha.tick(512, 48000.0);
        beta.tick(512, 48000.0);
        if (!tempoSent && alpha.getPortMap().findPortByName("Beta") != nullptr) {
            alpha.sendTempo(133.0);
            tempoSent = true;
        }
        if (tempoSent && beta.getClock().getTempo() == 133.0 && beta.getClock().getInfo()->synced)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(10667));
    }
    EXPECT_NE(alpha.getPortMap().findPortByName("Beta"), nullptr);
    TOSCPort* alphaSeenByBeta = beta.getPortMap().findPortByName("Alpha");
    ASSERT_NE(alphaSeenByBeta, nullptr);
    EXPECT_EQ(alphaSeenByBeta->getAddress().getPort(), alphaPort);
    EXPECT_DOUBLE_EQ(beta.getClock().getTempo(), 133.0);
    EXPECT_TRUE(beta.wasTempoReceived());
    EXPECT_TRUE(beta.getClock().getInfo()->synced);
    EXPECT_NEAR(beta.getClock().getLocalSeconds(), alpha.getClock().getLocalSeconds(), 0.1);
    alpha.stop();
    beta.stop();
}

}  // namespace OSCLoopback_threads_test
