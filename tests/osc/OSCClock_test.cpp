// The tempo-sync clock: master time from the audio blocks, beat positions,
// the slave's jump and proportional-integral steps, requests, and the
// 24-byte clock packets.
#include "osc/OSCStream_OSC.h"
#include "osc/TOSCClock_OSC.h"
#include "osc/TOSCPortManager_OSC.h"
#include "osc/TUDPSocket_OSC.h"
#include "osc/UDPError_OSC.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace OSCClock_test {

namespace {

// At this rate 48000 frames are exactly 1 s and a 512-frame block about 10.67 ms, so most expected
// times below can be worked out by hand.
constexpr double kRate = 48000.0;

// A loopback socket standing for the master's service port.
struct MasterStandIn {
    MasterStandIn()
    {
        TUDPAddress local;
        // Port 0 lets the system pick a free port, so the number is known only after open(); that
        // is why address is built last, from getLocalPort().
        local.set(TUDPAddress::eLoopback, 0);
        EXPECT_EQ(socket.open(&local, nullptr, nullptr), 0);
        address = TUDPAddress(0x7F000001u, socket.getLocalPort());
    }
    // The next datagram (bounded wait); its size, or a negative code.
    long receive(char* buffer, unsigned long size, TUDPAddress* from = nullptr)
    {
        // At most 200 tries with 5 ms sleeps, about one second. Any result other than kWouldBlock,
        // an error code included, ends the wait at once.
        for (int i = 0; i < 200; ++i) {
            const long got = socket.recv(buffer, size, from);
            if (got != UDP::kWouldBlock)
                return got;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return UDP::kWouldBlock;
    }
    TUDPSocket socket;
    TUDPAddress address;
};

// A slave clock with its socket whose master is the stand-in.
struct SlaveRig {
    SlaveRig()
    {
        clock().initialize();
        manager.setClockMaster(manager.getPortMap().addPort("master", master.address));
    }
    TOSCClock& clock() { return manager.getClock(); }
    TOSCPortManager manager;
    MasterStandIn master;
};

// Reads eight bytes, most significant first. The uint8_t cast matters where char is signed: a byte
// of 0x80 or more would otherwise be sign-extended and overwrite the higher bits already gathered.
uint64_t beWord64(const char* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | uint8_t(p[i]);
    return v;
}

} // namespace

TEST(OSCClock, MasterTimeIsTheAudioBeforeThisBlock)
{
    TOSCClock clock(nullptr);
    clock.setStateMaster();
    // The first tick reads 0.0 because a block's own length counts only from the next tick: the
    // third reads 2 * 512 / 48000.
    const double expected[] = {0.0, 512.0 / kRate, 1024.0 / kRate};
    for (double t : expected) {
        clock.tick(512, kRate);
        EXPECT_DOUBLE_EQ(clock.getLocalSeconds(), t);
    }
}

TEST(OSCClock, ARateChangeStartsTheTimeAgainAndThePositionFollows)
{
    TOSCClock clock(nullptr);
    clock.setStateMaster();
    clock.setTempo(120.0);
    clock.continueClock();
    // Eleven ticks, not ten: the first leaves the time at 0, the other ten add 0.1 s each. At 120
    // beats a minute, 1.0 s is 2 beats.
    for (int i = 0; i < 11; ++i)
        clock.tick(4800, kRate); // local time 1.0 s after the eleventh
    EXPECT_DOUBLE_EQ(clock.getLocalSeconds(), 1.0);
    EXPECT_DOUBLE_EQ(clock.getTempoPosition(), 2.0);
    clock.tick(4410, 44100.0);
    EXPECT_DOUBLE_EQ(clock.getLocalSeconds(), 0.0);
    EXPECT_DOUBLE_EQ(clock.getTempoPosition(), 0.0) << "two beats back per second of lost time";
}

TEST(OSCClock, OffTheTimeAndPositionStandStill)
{
    // No state is set here, so the clock stays off; a tempo, a running position and two seconds of
    // ticks must still move nothing.
    TOSCClock clock(nullptr);
    clock.setTempo(120.0);
    clock.continueClock();
    clock.tick(48000, kRate);
    clock.tick(48000, kRate);
    EXPECT_DOUBLE_EQ(clock.getLocalSeconds(), 0.0);
    EXPECT_DOUBLE_EQ(clock.getTempoPosition(), 0.0);
    EXPECT_EQ(clock.getLocalTime(0.0), ~0ull - 1);
    EXPECT_EQ(clock.getRemoteTime(0.0), 1u);
}

TEST(OSCClock, StartOffsetsAndPhases)
{
    TOSCClock clock(nullptr);
    clock.setTempo(120.0);
    // A start 2 s ahead at 2 beats per second puts the position at -4.
    clock.startClock(2.0);
    EXPECT_DOUBLE_EQ(clock.getTempoPosition(), -4.0);
    // A negative position keeps its sign in the phase: -0.25 stays -0.25 and does not wrap to
    // 0.75.
    clock.setTempoPosition(-0.25);
    EXPECT_DOUBLE_EQ(clock.getTempoPhase(), -0.25);
    clock.setTempoPosition(3.75);
    EXPECT_DOUBLE_EQ(clock.getTempoPhase(), 0.75);
    clock.setStateMaster();
    // Starting again returns the position to -4. Of the 41 ticks the first adds nothing and 40 add
    // 0.05 s each, so 2 s or 4 beats bring it to 0, apart from rounding.
    clock.startClock(2.0);
    for (int i = 0; i < 41; ++i)
        clock.tick(2400, kRate); // 2 s of local time after the 41st tick
    EXPECT_NEAR(clock.getTempoPosition(), 0.0, 1e-12);
}

TEST(OSCClock, TheSlaveJumpsThenSteersWithTheNextReply)
{
    SlaveRig rig;
    TOSCClock& clock = rig.clock();
    // Unlike the master, the slave counts this first block at once: 480960 / 48000 = 10.02 s.
    clock.tick(480960, kRate); // local time 10.02 s
    ASSERT_DOUBLE_EQ(clock.getLocalSeconds(), 10.02);
    // The values are the local send time, the master's time and the local receive time. The
    // midpoint of 10.0 and 10.02 is 10.01, so the offset is 500.0 - 10.01 = 489.99, far enough to
    // jump; the info reports a tenth of it.
    ASSERT_TRUE(clock.postMeasurement({10.0, 500.0, 10.02}));
    clock.tick(512, kRate);
    EXPECT_NEAR(clock.getLocalSeconds(), 500.005, 1e-9) << "the jump and nothing more in its block";
    EXPECT_FALSE(clock.getInfo()->synced);
    EXPECT_EQ(clock.getInfo()->jumped, 1);
    EXPECT_NEAR(clock.getInfo()->offset, 0.1 * 489.99, 1e-9);

    // Offset 0.002 s with a half echo of 0.01 s (not above the last): steer.
    ASSERT_TRUE(clock.postMeasurement({500.0, 500.012, 500.02}));
    const double before = clock.getLocalSeconds();
    clock.tick(512, kRate);
    const double block = 512.0 / kRate;
    EXPECT_TRUE(clock.getInfo()->synced);
    EXPECT_EQ(clock.getInfo()->jumped, 0);
    // The integral holds this offset alone, so the jump's 489.99 was not added to it. The
    // correction is a tenth of the offset plus the integral, scaled by the block: 0.0022 *
    // 0.010667, about 0.0000235 s.
    EXPECT_NEAR(clock.getIntegral(), 0.002, 1e-12);
    EXPECT_NEAR(clock.getCorrection(), (0.0002 + 0.002) * block, 1e-12);
    EXPECT_NEAR(clock.getLocalSeconds() - before, block + clock.getCorrection(), 1e-9);
}

TEST(OSCClock, OnlyTheNewestReplyCountsAndASlowerEchoAsksAgain)
{
    SlaveRig rig;
    TOSCClock& clock = rig.clock();
    clock.tick(48000, kRate); // 1.0 s
    // Three replies are posted with no tick between them. The first two are about 49 s and 59 s
    // off and would jump; the last has an offset of 1.005 - 0.995 = 0.01 s and a half echo of
    // 0.005 s.
    ASSERT_TRUE(clock.postMeasurement({0.9, 50.0, 1.0}));
    ASSERT_TRUE(clock.postMeasurement({0.9, 60.0, 1.0}));
    ASSERT_TRUE(clock.postMeasurement({0.99, 1.005, 1.0}));
    clock.tick(512, kRate);
    EXPECT_EQ(clock.getInfo()->jumped, 0) << "the two jumping replies were older";
    EXPECT_TRUE(clock.getInfo()->synced);

    // A half echo of 0.05 s, above the last 0.005 s: no control change, and a
    // request goes out in this very tick.
    const double correction = clock.getCorrection();
    ASSERT_TRUE(clock.postMeasurement({0.95, 1.05, 1.05}));
    clock.tick(512, kRate);
    EXPECT_DOUBLE_EQ(clock.getCorrection(), correction);
    char packet[32];
    ASSERT_EQ(rig.master.receive(packet, sizeof packet), 24);
}

TEST(OSCClock, ARequestAsSent)
{
    SlaveRig rig;
    TOSCClock& clock = rig.clock();
    clock.tick(48000, kRate);
    ASSERT_EQ(clock.sendPacket(rig.master.address, TOSCClock::eSlaveRequest, clock.getLocalTime(0.0), 0), 24);
    // The buffer is larger than a packet, so an overlong datagram would not be cut to 24 bytes and
    // pass.
    char packet[32];
    ASSERT_EQ(rig.master.receive(packet, sizeof packet), 24);
    // memcmp is needed because the zero bytes after the tag would end a string comparison before
    // the mode byte.
    EXPECT_EQ(std::memcmp(packet, "#time\0\x01\0", 8), 0) << "mode byte at offset 6";
    // Whole seconds sit in the upper 32 bits, so 1.0 s is 1 << 32.
    EXPECT_EQ(beWord64(packet + 8), 1ull << 32) << "time A: 1.0 s";
    EXPECT_EQ(beWord64(packet + 16), 1u) << "time B: 0 written as 1";
}

TEST(OSCClock, TheMasterAnswersOnlyClockRequests)
{
    TOSCPortManager manager;
    TOSCClock& clock = manager.getClock();
    clock.initialize();
    clock.setStateMaster();
    clock.tick(48000, kRate);
    clock.tick(48000, kRate); // local time 1.0 s
    MasterStandIn slave;      // here: the slave's clock socket

    // The initializer zeroes the rest of the array. Time A fills bytes 8 to 15, most significant
    // first, so setting byte 15 makes it 7.
    char request[25] = "#time";
    request[6] = TOSCClock::eSlaveRequest;
    request[15] = 7; // time A
    EXPECT_FALSE(clock.handleSlaveRequest(slave.address, request, 25)) << "25 bytes are no clock packet";
    char wrongTag[24];
    std::memcpy(wrongTag, request, 24);
    wrongTag[2] = 'X';
    EXPECT_FALSE(clock.handleSlaveRequest(slave.address, wrongTag, 24));
    EXPECT_TRUE(clock.handleSlaveRequest(slave.address, request, 24));
    char reply[32];
    ASSERT_EQ(slave.receive(reply, sizeof reply), 24);
    EXPECT_EQ(reply[6], char(TOSCClock::eMasterReply));
    EXPECT_EQ(beWord64(reply + 8), 7u) << "time A echoed";
    EXPECT_EQ(beWord64(reply + 16), 1ull << 32) << "the master's local time";
    EXPECT_TRUE(clock.getNetworkActivity());
    EXPECT_FALSE(clock.getNetworkActivity()) << "cleared when read";
}

TEST(OSCClock, ClockPacketsThatAreNotRepliesFromTheMasterAreIgnored)
{
    SlaveRig rig;
    TOSCClock& clock = rig.clock();
    // An unbound socket gets its port with its first send: the request.
    clock.sendPacket(rig.master.address, TOSCClock::eSlaveRequest, 1, 0);
    char scrap[32];
    ASSERT_EQ(rig.master.receive(scrap, sizeof scrap), 24);
    const TUDPAddress slaveSocket(0x7F000001u, clock.getSocket()->getLocalPort());
    // Cut and foreign datagrams reach the slave's socket: none becomes a
    // measurement, and the reader never over-reads.
    char valid[24] = "#time";
    valid[6] = TOSCClock::eMasterReply;
    // Taken before the first test datagram, so the later count covers just what sendFrom sends.
    const uint64_t readBefore = clock.getDatagramsRead();
    uint64_t sent = 0;
    // A failed ASSERT leaves only this lambda, before the count goes up; the test itself carries
    // on.
    auto sendFrom = [&](TUDPSocket& from, const char* bytes, size_t size) {
        ASSERT_EQ(from.send(bytes, size, &slaveSocket), long(size));
        ++sent;
    };
    // Lengths 0 to 23, the empty datagram included. With the request and the stranger's packet, 26
    // datagrams are sent.
    for (size_t cut = 0; cut < sizeof valid; ++cut)
        sendFrom(rig.master.socket, valid, cut);
    char request[24];
    std::memcpy(request, valid, 24);
    request[6] = TOSCClock::eSlaveRequest;
    sendFrom(rig.master.socket, request, 24);
    TUDPSocket stranger; // another host: 127.0.0.2
    TUDPAddress strangerAddress;
    strangerAddress.set("127.0.0.2", 0);
    ASSERT_EQ(stranger.open(&strangerAddress, nullptr, nullptr), 0);
    sendFrom(stranger, valid, 24);
    // The clock's socket thread has read every one of them.
    ASSERT_TRUE(test_support::waitUntil(std::chrono::seconds(5),
                                        [&] { return clock.getDatagramsRead() >= readBefore + sent; }));
    EXPECT_EQ(clock.getDatagramsRead(), readBefore + sent);
    clock.tick(512, kRate);
    EXPECT_FALSE(clock.getInfo()->activity.load());

    // The same 24 bytes the stranger sent now count, which shows that the sender decided the
    // earlier refusal.
    sendFrom(rig.master.socket, valid, 24);
    // The reply arrives on another thread at an unknown moment, so the clock is ticked repeatedly;
    // a single tick could come too early.
    test_support::waitUntil(std::chrono::seconds(2), [&] { return clock.getInfo()->activity.load(); }, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        clock.tick(512, kRate);
    });
    EXPECT_TRUE(clock.getInfo()->activity.load()) << "the master's complete reply counts";
}

}  // namespace OSCClock_test
