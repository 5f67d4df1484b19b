// Received packets ordered by their time tags; hands out those that are due.
// It owns the packets it holds.
#pragma once

#include "osc/OSCPriorityQueue_OSC.h"

#include <cstdint>

namespace OSC {

class TPacket;

class TServer {
public:
    explicit TServer(unsigned long capacity);
    ~TServer();
    TServer(const TServer&) = delete;
    TServer& operator=(const TServer&) = delete;

    // Queues the packet by its time tag; a full queue deletes it instead.
    void putPacket(TPacket* packet);
    // The earliest packet when its time tag is at most now, else null; the
    // caller owns it.
    TPacket* getPacket(unsigned long long now);
    void flush();
    size_t size() const { return m_queue.size(); }

private:
    TPriorityQueue<unsigned long long, TPacket*> m_queue;
};

} // namespace OSC
