// One send level of the tempo-sync service: a ring of preallocated datagram
// buffers that one thread fills (openBuffer, compose, closeBuffer) and the
// service's tick sends. Sending allocates nothing.
#pragma once

#include "osc/TRingBuffer_OSC.h"
#include "osc/TUDPAddress_OSC.h"

#include <cstdint>
#include <memory>

class TUDPSocket;

class TOSCSender {
public:
    class TBuffer {
    public:
        explicit TBuffer(uint32_t size) : m_data(new char[size]()), m_uCapacity(size) {}
        // A copy gets its own bytes of the same capacity (not their content).
        TBuffer(const TBuffer& other) : TBuffer(other.m_uCapacity) { m_address = other.m_address; }
        TBuffer& operator=(const TBuffer& other);

        TUDPAddress m_address;
        std::unique_ptr<char[]> m_data;
        uint32_t m_uCapacity;
        uint32_t m_uLength = 0;
    };

    TOSCSender(uint32_t slotCount, uint32_t bufferSize);

    // The next free buffer's bytes (bufferSize of them), reserved for a
    // destination; null when the destination has no address or port, or no
    // buffer is free.
    char* openBuffer(const TUDPAddress& address);
    // Publishes the reserved buffer with the bytes composed.
    void closeBuffer(uint32_t length);
    void flush() { m_ring.reset(); }
    // Sends the waiting buffers in order. A send that would block leaves it
    // and those behind it waiting (false); one that fails otherwise drops
    // its datagram and the rest go on.
    bool sendData(TUDPSocket* socket);

    uint32_t getBufferSize() const { return m_uBufferSize; }
    uint32_t getFreeSlots() const { return m_ring.getFreeSlots(); }
    bool hasWaiting() const { return m_ring.hasItems(); }

private:
    TRingBuffer<TBuffer> m_ring;
    uint32_t m_uBufferSize;
};
