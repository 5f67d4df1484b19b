// An IPv4 address with a UDP port and the host text it was set from.
#pragma once

#include <cstdint>
#include <string>

class TUDPAddress {
public:
    enum tSymbolicAddress : int32_t {
        eAny = 0,       // 0.0.0.0
        eLoopback = 1,  // 127.0.0.1
        eBroadcast = 2  // 255.255.255.255
    };
    static constexpr size_t kNameSize = 256;

    TUDPAddress() = default;
    TUDPAddress(uint32_t address, uint32_t port) : m_address(address), m_port(port) {}
    // A copy takes address and port; its name stays empty until asked for.
    TUDPAddress(const TUDPAddress& other) : m_address(other.m_address), m_port(other.m_port) {}
    TUDPAddress& operator=(const TUDPAddress& other);

    // Resolves host (a dotted address or a host name; "localhost" stands for
    // this machine's own name) and keeps host as the name. 0 or an error code.
    long set(const char* host, unsigned port);
    long set(tSymbolicAddress which, unsigned port);

    // The name; an empty name of a set address is first filled with the
    // dotted form.
    const char* getName() const;
    std::string getIPAddressString() const;
    // Writes the dotted form of ip (host order) into out (16 bytes at least);
    // answers its length.
    static int printIPAddressInto(unsigned ip, char* out);

    uint32_t getAddress() const { return m_address; }
    uint32_t getPort() const { return m_port; }
    void setAddress(uint32_t address) { m_address = address; }
    void setPort(uint32_t port) { m_port = port; }
    void setName(const char* name);
    void clear();
    // Address and port both set: a destination datagrams can go to.
    bool isComplete() const { return m_address != 0 && m_port != 0; }
    bool sameEndpoint(const TUDPAddress& other) const
    {
        return m_address == other.m_address && m_port == other.m_port;
    }

private:
    uint32_t m_address = 0; // host byte order
    uint32_t m_port = 0;    // only the low 16 bits reach the network
    mutable char m_name[kNameSize] = {};
};
