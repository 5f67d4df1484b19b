// The UDP layer on the loopback address: error texts, symbolic and resolved
// addresses, a held port, reads with nothing waiting and cut datagrams, and
// the receive thread's callback.
#include "osc/TUDPAddress_OSC.h"
#include "osc/TUDPSocket_OSC.h"
#include "osc/UDPError_OSC.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace UDPSocket_test {

namespace {

// A socket bound to an ephemeral port of the loopback address.
long openOnLoopback(TUDPSocket& socket, TUDPSocket::Callback callback = nullptr, void* context = nullptr)
{
    TUDPAddress local;
    local.set(TUDPAddress::eLoopback, 0);
    return socket.open(&local, callback, context);
}

TUDPAddress loopbackPort(unsigned port)
{
    TUDPAddress address;
    address.set(TUDPAddress::eLoopback, port);
    return address;
}

// Waits (bounded) until a datagram can be read.
long recvWithin(TUDPSocket& socket, char* buffer, unsigned long size, TUDPAddress* from)
{
    for (int i = 0; i < 200; ++i) {
        const long got = socket.recv(buffer, size, from);
        if (got != UDP::kWouldBlock)
            return got;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return UDP::kWouldBlock;
}

} // namespace

TEST(UDPLayer, ErrorTexts)
{
    const struct {
        long code;
        const char* text;
    } cases[] = {{-50001, "unknown error"}, {-50000, "unknown error"}, {-49999, "bad value"},
                 {-49998, "bad pointer"},   {-49997, "host not found"}, {-49996, "address in use"},
                 {-9999, "internal error"}, {-1, "internal error"},    {0, "internal error"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(UDP::getErrorText(c.code), c.text) << c.code;
        EXPECT_STREQ(UDP::Error(c.code).what(), c.text) << c.code;
    }
}

TEST(UDPLayer, SymbolicAddressesAndNames)
{
    TUDPAddress address;
    EXPECT_EQ(address.set(TUDPAddress::eAny, 5), 0);
    EXPECT_EQ(address.getAddress(), 0u);
    EXPECT_EQ(address.set(TUDPAddress::eLoopback, 6), 0);
    EXPECT_EQ(address.getAddress(), 0x7F000001u);
    EXPECT_EQ(address.getIPAddressString(), "127.0.0.1");
    EXPECT_EQ(address.set(TUDPAddress::eBroadcast, 7), 0);
    EXPECT_EQ(address.getAddress(), 0xFFFFFFFFu);
    EXPECT_EQ(address.getPort(), 7u);
    EXPECT_EQ(address.set(TUDPAddress::tSymbolicAddress(3), 8), UDP::kBadValue);

    TUDPAddress dotted;
    ASSERT_EQ(dotted.set("127.0.0.1", 9000), 0);
    EXPECT_STREQ(dotted.getName(), "127.0.0.1");
    const TUDPAddress copy(dotted);
    EXPECT_EQ(copy.getAddress(), 0x7F000001u);
    EXPECT_EQ(copy.getPort(), 9000u);
    EXPECT_STREQ(copy.getName(), "127.0.0.1") << "the dotted form, made on demand";
    TUDPAddress noPort(0x7F000001u, 0);
    EXPECT_STREQ(noPort.getName(), "") << "no name until address and port are set";
}

// "localhost" stands for this machine's own name, which only the machine's
// resolver knows (a minimal root without /etc/hosts may not): the layer
// answers what getaddrinfo answers for that name, and keeps "localhost" as
// the text when it resolves.
TEST(UDPLayer, LocalhostIsThisMachinesNameAndKeepsItsText)
{
    char own[256] = {};
    ASSERT_EQ(::gethostname(own, sizeof own - 1), 0);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int resolved = ::getaddrinfo(own, nullptr, &hints, &found);

    TUDPAddress address;
    const long result = address.set("localhost", 10000);
    if (resolved != 0 || found == nullptr) {
        EXPECT_NE(result, 0) << "the resolver does not know " << own;
        EXPECT_EQ(address.getAddress(), 0xFFFFFFFFu);
        EXPECT_EQ(address.getPort(), 0u);
        return;
    }
    const uint32_t expected = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(found);
    ASSERT_EQ(result, 0) << own;
    EXPECT_EQ(address.getAddress(), expected);
    EXPECT_STREQ(address.getName(), "localhost");
    EXPECT_EQ(address.getPort(), 10000u);
}

TEST(UDPLayer, AHeldPortIsInUse)
{
    TUDPSocket first;
    ASSERT_EQ(openOnLoopback(first), 0);
    TUDPAddress same = loopbackPort(first.getLocalPort());
    TUDPSocket second;
    const long result = second.open(&same, nullptr, nullptr);
    EXPECT_EQ(result, UDP::kAddressInUse);
    EXPECT_STREQ(UDP::getErrorText(result), "address in use");
}

TEST(UDPLayer, ReadsWithNothingWaitingAndCutDatagrams)
{
    TUDPSocket receiver;
    TUDPSocket sender;
    ASSERT_EQ(openOnLoopback(receiver), 0);
    ASSERT_EQ(openOnLoopback(sender), 0);
    char buffer[64];
    EXPECT_EQ(receiver.recv(buffer, sizeof buffer, nullptr), UDP::kWouldBlock);

    char datagram[30];
    for (int i = 0; i < 30; ++i)
        datagram[i] = char(i);
    const TUDPAddress to = loopbackPort(receiver.getLocalPort());
    ASSERT_EQ(sender.send(datagram, sizeof datagram, &to), 30);
    TUDPAddress from;
    ASSERT_EQ(recvWithin(receiver, buffer, 24, &from), 24);
    EXPECT_EQ(std::memcmp(buffer, datagram, 24), 0);
    EXPECT_EQ(from.getAddress(), 0x7F000001u);
    EXPECT_EQ(from.getPort(), sender.getLocalPort());
    EXPECT_EQ(receiver.recv(buffer, sizeof buffer, nullptr), UDP::kWouldBlock) << "the rest of it is gone";
}

TEST(UDPLayer, TheReceiveThreadCallsBackAndEndsWithTheSocket)
{
    // What the callback read, in order (the receive thread writes it; the
    // test reads it once the last datagram has been read).
    struct Seen {
        TUDPSocket* socket = nullptr;
        std::mutex lock;
        std::vector<std::string> datagrams;
        size_t count()
        {
            const std::lock_guard<std::mutex> held(lock);
            return datagrams.size();
        }
        bool has(const std::string& datagram)
        {
            const std::lock_guard<std::mutex> held(lock);
            return std::find(datagrams.begin(), datagrams.end(), datagram) != datagrams.end();
        }
    } seen;
    auto* receiver = new TUDPSocket;
    seen.socket = receiver;
    ASSERT_EQ(openOnLoopback(*receiver,
                             [](void* context) {
                                 auto* s = static_cast<Seen*>(context);
                                 char buffer[16];
                                 long got = 0;
                                 while ((got = s->socket->recv(buffer, sizeof buffer, nullptr)) >= 0) {
                                     const std::lock_guard<std::mutex> held(s->lock);
                                     s->datagrams.emplace_back(buffer, size_t(got));
                                 }
                             },
                             &seen),
              0);
    TUDPSocket sender;
    ASSERT_EQ(openOnLoopback(sender), 0);
    const TUDPAddress to = loopbackPort(receiver->getLocalPort());
    const auto within = [&](const std::function<bool()>& done) {
        return test_support::waitUntil(std::chrono::seconds(2), done,
                                       test_support::pauseBetweenPolls(std::chrono::milliseconds(5)));
    };
    ASSERT_EQ(sender.send("ping", 4, &to), 4);
    ASSERT_TRUE(within([&] { return seen.count() != 0; }));
    // A second datagram, sent once the first was read: by the time it has
    // been read, the thread has been back at the socket after the first, so
    // a first read twice (or a callback that left it waiting) shows before it.
    ASSERT_EQ(sender.send("pong", 4, &to), 4);
    ASSERT_TRUE(within([&] { return seen.has("pong"); }));
    {
        const std::lock_guard<std::mutex> held(seen.lock);
        EXPECT_EQ(seen.datagrams, (std::vector<std::string>{"ping", "pong"}));
    }
    EXPECT_TRUE(receiver->isRunning());
    delete receiver; // the thread waits at most one wait time and ends
}

}  // namespace UDPSocket_test
