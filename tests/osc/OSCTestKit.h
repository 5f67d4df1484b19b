// Shared pieces of the tempo-sync tests: preferences in a domain of their
// own, free loopback ports, messages made into packets, and a loopback
// receiver that collects what a manager sends.
#pragma once

#include "gp/src/Common/Registry_GP.h"
#include "osc/OSCClient_OSC.h"
#include "osc/OSCMessage_OSC.h"
#include "osc/OSCPacket_OSC.h"
#include "osc/TUDPSocket_OSC.h"
#include "osc/UDPError_OSC.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace osc_test {

using QZ::GP::Registry;

// The preference store, on a domain that no other test uses.
struct Preferences {
    explicit Preferences(const std::string& domain)
    {
        EXPECT_TRUE(Registry::init("QZ Korvane", domain));
        Registry::removeAll(Registry::eSetApplication);
    }
    ~Preferences()
    {
        Registry::removeAll(Registry::eSetApplication);
        Registry::deInit();
    }
    static void set(const char* key, const std::string& value) { Registry::set(key, value, Registry::eSetApplication); }
    static void set(const char* key, int value) { Registry::set(key, value, Registry::eSetApplication); }
    static void set(const char* key, float value) { Registry::set(key, value, Registry::eSetApplication); }
    static std::string get(const char* key)
    {
        std::string value;
        Registry::get(key, "", value, Registry::eGetApplication);
        return value;
    }
};

// A port of this machine that nothing holds right now.
inline unsigned freePort()
{
    TUDPSocket probe;
    TUDPAddress any;
    any.set(TUDPAddress::eAny, 0);
    EXPECT_EQ(probe.open(&any, nullptr, nullptr), 0);
    return probe.getLocalPort();
}

inline TUDPAddress loopback(unsigned port) { return TUDPAddress(0x7F000001u, port); }

// One message of the given address and arguments, as a packet from sender.
struct Composed {
    template <class Fill>
    Composed(const char* address, unsigned long count, Fill fill, const TUDPAddress& sender = loopback(4000))
    {
        char buffer[256];
        OSC::TClient client(buffer, sizeof buffer);
        client.initMessage();
        client.openMessage(address, count);
        fill(client);
        const unsigned long length = client.getLength();
        char* bytes = static_cast<char*>(std::malloc(length));
        std::memcpy(bytes, buffer, length);
        packet = std::make_unique<OSC::TPacket>(&std::free, bytes, length, sender);
        EXPECT_TRUE(packet->getNextMessage(message));
    }
    std::unique_ptr<OSC::TPacket> packet;
    OSC::TMessage message;
};

// A loopback socket that collects datagrams.
struct Receiver {
    Receiver()
    {
        TUDPAddress local;
        local.set(TUDPAddress::eLoopback, 0);
        EXPECT_EQ(socket.open(&local, nullptr, nullptr), 0);
        address = loopback(socket.getLocalPort());
    }
    // Up to count datagrams, waiting a bounded time for them.
    std::vector<std::vector<char>> collect(size_t count)
    {
        std::vector<std::vector<char>> out;
        for (int i = 0; i < 400 && out.size() < count; ++i) {
            char buffer[512];
            const long got = socket.recv(buffer, sizeof buffer, nullptr);
            if (got >= 0)
                out.emplace_back(buffer, buffer + got);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return out;
    }
    TUDPSocket socket;
    TUDPAddress address;
};

// The address and float arguments of a received datagram (a plain message
// or the first message of a bundle).
struct Parsed {
    explicit Parsed(const std::vector<char>& datagram)
    {
        char* bytes = static_cast<char*>(std::malloc(datagram.size() ? datagram.size() : 1));
        std::memcpy(bytes, datagram.data(), datagram.size());
        OSC::TPacket packet(&std::free, bytes, datagram.size(), TUDPAddress());
        timeTag = packet.getTimeTag();
        OSC::TMessage message;
        if (!packet.getNextMessage(message))
            return;
        address = message.getAddress();
        OSC::TArgStream args = message.getArgs();
        for (int i = 0; i < args.getCount(); ++i) {
            if (args.peekTag() == 's')
                strings.push_back(args.readString());
            else
                floats.push_back(args.readFloat());
        }
    }
    std::string address;
    std::vector<float> floats;
    std::vector<std::string> strings;
    unsigned long long timeTag = 0;
};

} // namespace osc_test
