/*
 * Keeps packets in a heap keyed by time tag until the caller's clock reaches them.
 */
#include "osc/OSCServer_OSC.h"

#include "osc/OSCPacket_OSC.h"

namespace OSC {

// The sentinel is never due.
TServer::TServer(unsigned long capacity) : m_queue(capacity, ~0ull) {}

TServer::~TServer() { flush(); }

void TServer::putPacket(TPacket* packet)
{
    // The packet may be deleted here, so the caller must not touch it afterwards.
    if (!m_queue.push(packet->getTimeTag(), packet))
        delete packet;
}

TPacket* TServer::getPacket(unsigned long long now)
{
    if (m_queue.size() == 0 || m_queue.topKey() > now)
        return nullptr;
    return m_queue.pop();
}

void TServer::flush()
{
    while (m_queue.size() > 0)
        delete m_queue.pop();
}

} // namespace OSC
