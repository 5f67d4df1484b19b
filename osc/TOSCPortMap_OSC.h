// The named target ports of the tempo-sync service. Ports are never freed
// while the map lives: a removed port stays in the list, not valid, so a
// port pointer handed out earlier stays usable. Lock order: the map's lock,
// then one port's lock or the listener list's lock.
#pragma once

#include "gp/src/Common/CriticalSection_GP.h"
#include "osc/TListenerList_OSC.h"
#include "osc/TOSCPort_OSC.h"

#include <list>
#include <string>

class TOSCPortMap {
public:
    // A map holds at most this many names; further identities are ignored,
    // so that a flood of peers cannot grow it without bound.
    static constexpr size_t kMaxPorts = 64;

    TOSCPortMap() { m_lock.init(); }
    ~TOSCPortMap();
    TOSCPortMap(const TOSCPortMap&) = delete;
    TOSCPortMap& operator=(const TOSCPortMap&) = delete;

    // Adds a port or re-addresses the valid port of that name; tells the
    // listeners. Null when the map is full.
    TOSCPort* addPort(const std::string& name, const TUDPAddress& address);
    void removePort(const std::string& name);
    TOSCPort* findPortByName(const std::string& name);
    // For callers that hold the map's lock.
    TOSCPort* unsaveFindPortByName(const std::string& name);
    TOSCPort* findPortByAddress(const TUDPAddress& address);
    // Appends every valid port in map order.
    void getPorts(std::list<TOSCPort*>& out);

    QZ::GP::CriticalSection& getLock() { return m_lock; }
    TListenerList<TOSCPortMap*>& getListeners() { return m_listeners; }
    size_t getPortCount() const { return m_ports.size(); }

private:
    std::list<TOSCPort*> m_ports;
    QZ::GP::CriticalSection m_lock;
    TListenerList<TOSCPortMap*> m_listeners;
};
