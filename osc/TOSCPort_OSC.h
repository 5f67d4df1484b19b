// A named target of the tempo-sync service: a peer's identity and the
// address of its service socket. Readers copy the address under the port's
// lock, so a port can be re-addressed while messages are composed for it.
#pragma once

#include "gp/src/Common/CriticalSection_GP.h"
#include "osc/TUDPAddress_OSC.h"

#include <atomic>
#include <string>

class TOSCPort {
public:
    explicit TOSCPort(std::string name) : m_name(std::move(name)) { m_lock.init(); }
    ~TOSCPort() { m_lock.deInit(); }
    TOSCPort(const TOSCPort&) = delete;
    TOSCPort& operator=(const TOSCPort&) = delete;

    bool isValid() const { return m_bValid.load(std::memory_order_acquire); }
    void setValid(bool valid) { m_bValid.store(valid, std::memory_order_release); }
    const std::string& getName() const { return m_name; }

    TUDPAddress getAddress() const
    {
        QZ::GP::CriticalSectionLocker hold(m_lock);
        return m_address;
    }
    void setAddress(const TUDPAddress& address)
    {
        QZ::GP::CriticalSectionLocker hold(m_lock);
        m_address = address;
    }

private:
    std::atomic<bool> m_bValid{false};
    const std::string m_name;
    TUDPAddress m_address;
    mutable QZ::GP::CriticalSection m_lock;
};
