/*
 * Keeps the named peers in one list under the map's lock. Lookups see only valid ports, so removal
 * just blanks a port's address and flag, and adding that name again appends a new port. addPort
 * and removePort search by name with the lock already held, through the variant that takes none.
 */
#include "osc/TOSCPortMap_OSC.h"

TOSCPortMap::~TOSCPortMap()
{
    for (TOSCPort* port : m_ports)
        delete port;
    m_lock.deInit();
}

TOSCPort* TOSCPortMap::addPort(const std::string& name, const TUDPAddress& address)
{
    QZ::GP::CriticalSectionLocker hold(m_lock);
    TOSCPort* port = unsaveFindPortByName(name);
    if (port == nullptr) {
        // Removed ports count towards the limit too, since they stay in the list.
        if (m_ports.size() >= kMaxPorts)
            return nullptr;
        port = new TOSCPort(name);
        m_ports.push_back(port);
    }
    // The address goes in before the flag, because isValid is read without a lock and must not
    // announce a new port that has no address yet.
    port->setAddress(address);
    port->setValid(true);
    m_listeners.walk(this);
    return port;
}

void TOSCPortMap::removePort(const std::string& name)
{
    QZ::GP::CriticalSectionLocker hold(m_lock);
    if (TOSCPort* port = unsaveFindPortByName(name)) {
        // Whoever still holds the pointer now reads an incomplete address, for which
        // TOSCSender::openBuffer gives no buffer.
        port->setAddress(TUDPAddress());
        port->setValid(false);
    }
}

TOSCPort* TOSCPortMap::findPortByName(const std::string& name)
{
    QZ::GP::CriticalSectionLocker hold(m_lock);
    return unsaveFindPortByName(name);
}

TOSCPort* TOSCPortMap::unsaveFindPortByName(const std::string& name)
{
    for (TOSCPort* port : m_ports)
        if (port->isValid() && port->getName() == name)
            return port;
    return nullptr;
}

TOSCPort* TOSCPortMap::findPortByAddress(const TUDPAddress& address)
{
    QZ::GP::CriticalSectionLocker hold(m_lock);
    for (TOSCPort* port : m_ports)
        if (port->isValid() && port->getAddress().sameEndpoint(address))
            return port;
    return nullptr;
}

void TOSCPortMap::getPorts(std::list<TOSCPort*>& out)
{
    QZ::GP::CriticalSectionLocker hold(m_lock);
    for (TOSCPort* port : m_ports)
        if (port->isValid())
            out.push_back(port);
}
