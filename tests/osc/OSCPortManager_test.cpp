// The tempo-sync service: defaults and preferences, the tick's sending
// order, message handling, the holder's active flag, arbitrary events and
// the refusal of what does not fit or cannot be read.
#include "OSCTestKit.h"

#include "osc/OSCError_OSC.h"
#include "osc/TOSCPortManager_OSC.h"

#include <random>

namespace OSCPortManager_test {

using namespace osc_test;

namespace {

std::string lastByteOf(const TUDPAddress& address)
{
    const std::string dotted = address.getIPAddressString();
    return dotted.substr(dotted.rfind('.') + 1);
}

// A started manager on a free port with one valid target: the receiver.
struct StartedManager {
    // The preferences are declared before the manager, so they are set up first and outlive it.
    // Checks here use EXPECT because the ASSERT macros return from the function, which a
    // constructor does not allow.
    StartedManager() : preferences("korvane-osc-started")
    {
        // The port has to be set before start, which opens the socket on it.
        manager.setPort(freePort());
        EXPECT_TRUE(manager.start());
        // An inactive manager composes no messages, so tests that send need this.
        manager.setActive(true);
        target = manager.getPortMap().addPort("peer", receiver.address);
    }
    Preferences preferences;
    TOSCPortManager manager;
    Receiver receiver;
    TOSCPort* target = nullptr;
};

} // namespace

TEST(OSCPortManager, DefaultsWithEmptyPreferences)
{
    Preferences preferences("korvane-osc-defaults");
    TOSCPortManager manager;
    // Returns true when nothing is stored; with a stored identity and port, as in the next test,
    // it returns false.
    EXPECT_TRUE(manager.readFromRegistry());
    ASSERT_TRUE(manager.initialize());
    // The expected name is built from the address the manager reports, since that differs from
    // machine to machine.
    EXPECT_EQ(manager.getIdent(), "Generic-" + lastByteOf(manager.getLocalAddress()));
    EXPECT_EQ(manager.getPort(), 10000u);
    EXPECT_EQ(manager.getPortRange(), std::make_pair(10000u, 10015u));
    EXPECT_DOUBLE_EQ(manager.getClockSecondOffset(), 0.0);
    EXPECT_EQ(manager.getNetSyncState(), 0);
    EXPECT_FALSE(manager.isActive());
}

TEST(OSCPortManager, IdentityAndPortAreTakenOnlyTogether)
{
    Preferences preferences("korvane-osc-ident");
    // An identity without a port is ignored, and both keep their defaults.
    Preferences::set("OscLocalIdent", std::string("Studio"));
    {
        TOSCPortManager manager;
        manager.initialize();
        EXPECT_EQ(manager.getIdent(), "Generic-" + lastByteOf(manager.getLocalAddress()));
        EXPECT_EQ(manager.getPort(), 10000u);
    }
    // The pair is now complete, so a new manager takes both values.
    Preferences::set("OscLocalPort", 12345);
    // 0.25 has an exact float form, so it comes back as the same double.
    Preferences::set("OscTimeOffset", 0.25f);
    TOSCPortManager manager;
    EXPECT_FALSE(manager.readFromRegistry());
    EXPECT_EQ(manager.getIdent(), "Studio");
    EXPECT_EQ(manager.getPort(), 12345u);
    EXPECT_DOUBLE_EQ(manager.getClockSecondOffset(), 0.25);
}

TEST(OSCPortManager, StoredTargetsAndTheirWritingBack)
{
    Preferences preferences("korvane-osc-targets");
    // Stored in the third place with the first two unset: gaps between the keys do not end the
    // reading.
    Preferences::set("OscTarget3", std::string("Peer|127.0.0.1|9000"));
    Preferences::set("OscTarget5", std::string("no separators"));
    Preferences::set("OscTarget6", std::string("one|separator"));
    TOSCPortManager manager;
    manager.readFromRegistry();
    TOSCPort* peer = manager.getPortMap().findPortByName("Peer");
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(peer->getAddress().getAddress(), 0x7F000001u);
    EXPECT_EQ(peer->getAddress().getPort(), 9000u);
    EXPECT_EQ(manager.getPortMap().getPortCount(), 1u) << "values without two '|' are skipped";

    // Writing back closes the gaps: Peer moves from the third key to the first, and the keys
    // without a port are emptied, its old one included.
    manager.flushToRegistry();
    EXPECT_EQ(Preferences::get("OscTarget1"), "Peer|127.0.0.1|9000");
    for (const char* key : {"OscTarget2", "OscTarget3", "OscTarget8"})
        EXPECT_EQ(Preferences::get(key), "") << key;

    // Peer keeps the first key, so extra0 goes to the second and extra6, with port 9001 + 6 =
    // 9007, to the eighth. The ninth port, extra7, is not stored.
    for (int i = 0; i < 8; ++i)
        manager.getPortMap().addPort("extra" + std::to_string(i), loopback(9001 + unsigned(i)));
    manager.flushToRegistry();
    EXPECT_EQ(Preferences::get("OscTarget8"), "extra6|127.0.0.1|9007") << "only the first eight are stored";
}

TEST(OSCPortManager, StoredMasterAndSyncState)
{
    Preferences preferences("korvane-osc-master");
    // The master is found by name among the ports, so it needs a target entry as well as the
    // master key.
    Preferences::set("OscTarget1", std::string("Boss|127.0.0.1|9100"));
    Preferences::set("OscTimeMasterIdent", std::string("Boss"));
    Preferences::set("OscNetSyncState", 2);
    {
        TOSCPortManager manager;
        manager.readFromRegistry();
        ASSERT_NE(manager.getClockMaster(), nullptr);
        EXPECT_EQ(manager.getClockMaster()->getName(), "Boss");
        EXPECT_EQ(manager.getClock().getState(), TOSCClock::eSlave);
        // Overwriting the key first shows that flushing writes the manager's own master and does
        // not leave the stored text alone.
        Preferences::set("OscTimeMasterIdent", std::string("changed"));
        manager.flushToRegistry();
        EXPECT_EQ(Preferences::get("OscTimeMasterIdent"), "Boss");
    }
    Preferences::set("OscTimeMasterIdent", std::string(""));
    Preferences::set("OscNetSyncState", 1);
    TOSCPortManager master;
    master.readFromRegistry();
    EXPECT_EQ(master.getClock().getState(), TOSCClock::eMaster);
}

TEST(OSCPortManager, TargetValuesAreReadWithinTheirText)
{
    std::string identity;
    std::string host;
    unsigned port = 0;
    // The identity ends at the first '|' and the port begins after the last, so a '|' in between
    // stays in the host.
    ASSERT_TRUE(TOSCPortManager::parseTarget("a|b|c|42", identity, host, port));
    EXPECT_EQ(identity, "a");
    EXPECT_EQ(host, "b|c");
    EXPECT_EQ(port, 42u);
    // Two separators are enough even with nothing around them; an empty port reads as 0.
    ASSERT_TRUE(TOSCPortManager::parseTarget("||", identity, host, port));
    EXPECT_EQ(port, 0u);
    EXPECT_FALSE(TOSCPortManager::parseTarget("x|", identity, host, port));
    // Fuzzed values (each in a string of exactly its size).
    std::mt19937 random(77);
    const std::string seed = "Peer|192.168.1.20|10003";
    for (int round = 0; round < 3000; ++round) {
        // The prefix may be anything from no characters to the whole seed, so cuts fall inside
        // each field.
        std::string value = seed.substr(0, random() % (seed.size() + 1));
        // An empty value has no character to replace, and a remainder by its size of 0 would be
        // undefined.
        if (!value.empty())
            value[random() % value.size()] = char(random() % 256);
        TOSCPortManager::parseTarget(value, identity, host, port);
    }
}

TEST(OSCPortManager, StartIsTraced)
{
    Preferences preferences("korvane-osc-trace");
    TOSCPortManager manager;
    manager.setPort(freePort());
    testing::internal::CaptureStdout();
    EXPECT_TRUE(manager.start());
    // The whole output is compared, so anything else printed to stdout during start makes this
    // fail.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "TOSCPortManager::start\n");
    EXPECT_NE(manager.getSocket(), nullptr);
}

TEST(OSCPortManager, ATakenPortFailsToStart)
{
    Preferences preferences("korvane-osc-taken");
    TUDPSocket holder;
    TUDPAddress any;
    // Port 0 lets the system choose a free port, which is then given to the manager as well.
    any.set(TUDPAddress::eAny, 0);
    ASSERT_EQ(holder.open(&any, nullptr, nullptr), 0);
    TOSCPortManager manager;
    manager.setPort(holder.getLocalPort());
    EXPECT_FALSE(manager.start());
    // A failed start leaves no socket behind, so a null socket tells that the manager is not
    // running.
    EXPECT_EQ(manager.getSocket(), nullptr);
}

TEST(OSCPortManager, OneTickSendsTempoThenStopContinueStart)
{
    StartedManager rig;
    // The calls are made in the reverse of the expected order, which shows that the tick decides
    // the sequence and not the caller.
    rig.manager.sendClockStart();
    rig.manager.sendClockContinue();
    rig.manager.sendClockStop();
    rig.manager.sendTempo(133.0);
    rig.manager.tick(512, 48000.0);
    const auto datagrams = rig.receiver.collect(4);
    ASSERT_EQ(datagrams.size(), 4u);
    const Parsed bpm(datagrams[0]);
    EXPECT_EQ(bpm.address, "/__BPM");
    ASSERT_EQ(bpm.floats.size(), 1u);
    EXPECT_FLOAT_EQ(bpm.floats[0], 133.0f);
    EXPECT_EQ(bpm.timeTag, 1u) << "immediately while the clock is off";
    // 252 is stop, 251 continue and 250 start. With the start last, a follower that receives all
    // three ends up running.
    const float order[] = {252, 251, 250};
    for (int i = 0; i < 3; ++i) {
        const Parsed realTime(datagrams[size_t(i) + 1]);
        EXPECT_EQ(realTime.address, "/__REALTIME");
        ASSERT_EQ(realTime.floats.size(), 1u);
        EXPECT_EQ(realTime.floats[0], order[i]);
    }
}

TEST(OSCPortManager, InactiveItComposesNothingNewButSendsWhatWaits)
{
    StartedManager rig;
    // Composed while the manager is active, so it already waits in the sender when the flag is
    // cleared.
    rig.manager.sendControl(TOSCPortManager::eLevelControl, rig.target, "/x", 1.0f);
    rig.manager.setActive(false);
    rig.manager.sendControl(TOSCPortManager::eLevelControl, rig.target, "/y", 2.0f);
    rig.manager.sendPing();
    rig.manager.tick(512, 48000.0);
    // Asks for one datagram more than expected, so that a stray "/y" or ping would be caught.
    const auto datagrams = rig.receiver.collect(2);
    ASSERT_EQ(datagrams.size(), 1u);
    EXPECT_EQ(Parsed(datagrams[0]).address, "/x");
}

TEST(OSCPortManager, ArbitraryEventsAreParsedFromText)
{
    StartedManager rig;
    // The first word becomes the address with a '/' in front; of the rest, "1.5" is sent as a
    // float and "up" as a string.
    rig.manager.sendArbitraryEvent(TOSCPortManager::eLevelControl, rig.target, "fader 1.5 up", 0.0);
    // Without a target the event still reaches the receiver, the one port in the map. The double
    // space leaves an empty word between the two, which is sent as an empty string.
    rig.manager.sendArbitraryEvent(TOSCPortManager::eLevelControl, nullptr, "fader  1", 0.5);
    // Empty text has no address to send to, so no datagram results.
    rig.manager.sendArbitraryEvent(TOSCPortManager::eLevelControl, rig.target, "", 0.0);
    rig.manager.tick(512, 48000.0);
    const auto datagrams = rig.receiver.collect(3);
    ASSERT_EQ(datagrams.size(), 2u);
    const Parsed first(datagrams[0]);
    EXPECT_EQ(first.address, "/fader");
    EXPECT_EQ(first.floats, std::vector<float>{1.5f});
    EXPECT_EQ(first.strings, std::vector<std::string>{"up"});
    const Parsed second(datagrams[1]);
    EXPECT_EQ(second.strings, std::vector<std::string>{""});
    EXPECT_EQ(second.floats, std::vector<float>{1.0f});
}

TEST(OSCPortManager, WhatCountsAsASymbol)
{
    const struct {
        const char* word;
        // An exponent makes a word a symbol although it could be read as a number, and a lone
        // minus or an empty word is one too.
        bool symbol;
    } cases[] = {{"1.5", false}, {"-3", false}, {"1e5", true}, {"abc", true}, {"-", true}, {"", true}};
    for (const auto& c : cases)
        EXPECT_EQ(TOSCPortManager::IsSymbol(c.word), c.symbol) << c.word;
}

TEST(OSCPortManager, HandledMessages)
{
    Preferences preferences("korvane-osc-handle");
    TOSCPortManager manager;
    manager.initialize();
    manager.setIdent("Me");
    manager.setActive(true);
    const TUDPAddress peer = loopback(4321);

    // The manager was never started, so its answer stays in the sender, where it can be checked.
    Composed ping("/__PING", 0, [](OSC::TClient&) {}, peer);
    EXPECT_TRUE(manager.handleMessage(&ping.message));
    EXPECT_TRUE(manager.getSender(TOSCPortManager::eLevelControl)->hasWaiting()) << "a /__PONG waits";
    // Port 0 cannot be answered, yet the ping still counts as handled.
    Composed pingNoPort("/__PING", 0, [](OSC::TClient&) {}, loopback(0));
    EXPECT_TRUE(manager.handleMessage(&pingNoPort.message));

    // The answer's text becomes the port's name and the datagram's sender its address.
    Composed pong("/__PONG", 1, [](OSC::TClient& c) { c.appendString("Friend"); }, peer);
    EXPECT_TRUE(manager.handleMessage(&pong.message));
    ASSERT_NE(manager.getPortMap().findPortByName("Friend"), nullptr);
    EXPECT_EQ(manager.getPortMap().findPortByName("Friend")->getAddress().getPort(), 4321u);
    // Address and port together identify the manager itself, so its own ping coming back does not
    // make it a target.
    TUDPAddress self = manager.getLocalAddress();
    self.setPort(manager.getPort());
    Composed ownPong("/__PONG", 1, [](OSC::TClient& c) { c.appendString("Me"); }, self);
    EXPECT_TRUE(manager.handleMessage(&ownPong.message));
    EXPECT_EQ(manager.getPortMap().findPortByName("Me"), nullptr) << "our own answer adds nothing";

    // "/__BPM" with the int 120.
    char bytes[] = "/__BPM\0\0,i\0\0\0\0\0\x78";
    // The bytes are a local array, so the packet gets no free function. 0x78 is 120, and an
    // integer is accepted as a tempo just like a float.
    OSC::TPacket bpmPacket(nullptr, bytes, 16, peer);
    OSC::TMessage bpm;
    ASSERT_TRUE(bpmPacket.getNextMessage(bpm));
    EXPECT_TRUE(manager.handleMessage(&bpm));
    EXPECT_DOUBLE_EQ(manager.getClock().getTempo(), 120.0);
    EXPECT_TRUE(manager.wasTempoReceived());
    Composed bpmText("/__BPM", 1, [](OSC::TClient& c) { c.appendString("fast"); }, peer);
    // The parse error leaves handleMessage, so whoever calls it must be ready to catch it.
    EXPECT_THROW(manager.handleMessage(&bpmText.message), OSC::TParseError);

    // With sync state 0 a start is not applied.
    Composed start("/__REALTIME", 1, [](OSC::TClient& c) { c.appendFloat(250.7f); }, peer);
    // False alone does not mean that a start was ignored: a follower returns false as well when it
    // applies one. The received flag tells the two apart.
    EXPECT_FALSE(manager.handleMessage(&start.message));
    EXPECT_FALSE(manager.wasStartReceived());
    Composed other("/other", 0, [](OSC::TClient&) {}, peer);
    EXPECT_FALSE(manager.handleMessage(&other.message));
}

TEST(OSCPortManager, AFollowerAppliesTransportAndOffsetsTheStart)
{
    Preferences preferences("korvane-osc-follower");
    Preferences::set("OscNetSyncState", 2);
    Preferences::set("OscTimeOffset", 0.5f);
    TOSCPortManager manager;
    manager.readFromRegistry();
    manager.getClock().setTempo(120.0);
    // 250.7 acts as 250, a start: the fraction is dropped, since rounding would give 251, a
    // continue.
    Composed start("/__REALTIME", 1, [](OSC::TClient& c) { c.appendFloat(250.7f); });
    EXPECT_FALSE(manager.handleMessage(&start.message));
    EXPECT_TRUE(manager.wasStartReceived());
    EXPECT_TRUE(manager.getClock().isRunning());
    // At 120 beats a minute a beat lasts 0.5 s, so an offset of 0.5 s puts the position one beat
    // before zero.
    EXPECT_DOUBLE_EQ(manager.getClock().getTempoPosition(), -1.0) << "beat 0 half a second after the start";
    Composed stop("/__REALTIME", 1, [](OSC::TClient& c) { c.appendFloat(252.0f); });
    manager.handleMessage(&stop.message);
    EXPECT_FALSE(manager.getClock().isRunning());
}

TEST(OSCPortManager, AnIdentityTooLongForItsBufferIsNotSent)
{
    Preferences preferences("korvane-osc-long");
    TOSCPortManager manager;
    manager.initialize();
    // The answer would need 12 bytes of address and tags and 304 for the padded name. It is
    // dropped whole and not sent with a shortened name.
    manager.setIdent(std::string(300, 'x'));
    manager.setActive(true);
    Composed ping("/__PING", 0, [](OSC::TClient&) {}, loopback(4321));
    EXPECT_TRUE(manager.handleMessage(&ping.message));
    EXPECT_FALSE(manager.getSender(TOSCPortManager::eLevelControl)->hasWaiting());
}

TEST(OSCPortManager, AFullSenderDropsFurtherMessages)
{
    StartedManager rig;
    // The sender holds 127 messages, so the last three of the 130 are dropped and the earlier ones
    // stay in place.
    for (int i = 0; i < 130; ++i)
        rig.manager.sendControl(TOSCPortManager::eLevelControl, rig.target, "/n", float(i));
    EXPECT_EQ(rig.manager.getSender(TOSCPortManager::eLevelControl)->getFreeSlots(), 0u);
    rig.manager.tick(512, 48000.0);
    EXPECT_EQ(rig.receiver.collect(127).size(), 127u);
}

}  // namespace OSCPortManager_test
