#include "osc/TOSCSender_OSC.h"

#include "osc/TUDPSocket_OSC.h"
#include "osc/UDPError_OSC.h"

#include <algorithm>
#include <cstring>

TOSCSender::TBuffer& TOSCSender::TBuffer::operator=(const TBuffer& other)
{
    if (this == &other)
        return *this;
    m_address = other.m_address;
    m_uLength = std::min(other.m_uLength, m_uCapacity);
    std::memcpy(m_data.get(), other.m_data.get(), std::min(m_uLength, other.m_uCapacity));
    return *this;
}

TOSCSender::TOSCSender(uint32_t slotCount, uint32_t bufferSize)
    : m_ring(slotCount, TBuffer(bufferSize)), m_uBufferSize(bufferSize)
{
}

char* TOSCSender::openBuffer(const TUDPAddress& address)
{
    if (!address.isComplete() || m_ring.getFreeSlots() == 0)
        return nullptr;
    TBuffer& slot = m_ring.writeSlot();
    slot.m_address = address;
    slot.m_uLength = 0;
    return slot.m_data.get();
}

void TOSCSender::closeBuffer(uint32_t length)
{
    m_ring.writeSlot().m_uLength = std::min(length, m_uBufferSize);
    m_ring.commitWrite();
}

bool TOSCSender::sendData(TUDPSocket* socket)
{
    while (m_ring.hasItems()) {
        TBuffer& slot = m_ring.readSlot();
        const long sent = socket->send(slot.m_data.get(), slot.m_uLength, &slot.m_address);
        if (sent == UDP::kWouldBlock)
            return false; // the datagram and those behind it wait for the next tick
        // Sent, or failed for good (an unreachable target): either way the
        // slot is freed, so that one bad destination never stalls the level.
        m_ring.commitRead();
    }
    return true;
}
