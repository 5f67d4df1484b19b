/*
 * Stores an endpoint as plain numbers and leaves resolving host names to TUDPSocket::addressSet.
 * The name is only a cached text: assignment drops it, and getName rebuilds it from the address
 * when it is empty.
 */
#include "osc/TUDPAddress_OSC.h"

#include "osc/TUDPSocket_OSC.h"

#include <cstdio>
#include <cstring>

TUDPAddress& TUDPAddress::operator=(const TUDPAddress& other)
{
    m_address = other.m_address;
    m_port = other.m_port;
    m_name[0] = '\0';
    return *this;
}

long TUDPAddress::set(const char* host, unsigned port)
{
    m_address = 0;
    m_port = 0;
    const long result = TUDPSocket::addressSet(this, host, port);
    // addressSet has already stored the name it looked up, which for "localhost" is the machine's
    // own name; this puts the caller's text back.
    if (result == 0)
        setName(host);
    return result;
}

long TUDPAddress::set(tSymbolicAddress which, unsigned port)
{
    m_address = 0;
    m_port = 0;
    return TUDPSocket::addressSet(this, which, port);
}

void TUDPAddress::setName(const char* name)
{
    std::snprintf(m_name, kNameSize, "%s", name != nullptr ? name : "");
}

void TUDPAddress::clear()
{
    m_address = 0;
    m_port = 0;
    m_name[0] = '\0';
}

const char* TUDPAddress::getName() const
{
    if (m_name[0] == '\0' && m_address != 0 && m_port != 0)
        printIPAddressInto(m_address, m_name);
    return m_name;
}

std::string TUDPAddress::getIPAddressString() const
{
    char text[16];
    printIPAddressInto(m_address, text);
    return text;
}

int TUDPAddress::printIPAddressInto(unsigned ip, char* out)
{
    return std::snprintf(out, 16, "%u.%u.%u.%u", (ip >> 24) & 0xFF, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
}
