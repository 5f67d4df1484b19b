// One non-blocking UDP socket with an optional receive thread that waits for
// data (at most a second at a time, so that it notices a stop request) and
// calls its owner back. Failures are negative codes of UDP::Error's table.
#pragma once

#include "gp/src/Common/Thread_GP.h"
#include "osc/TUDPAddress_OSC.h"

#include <atomic>

class TUDPSocket : public QZ::GP::Thread {
public:
    using Callback = void (*)(void* context);
    // How long the receive thread waits for data before it looks at its stop flag.
    static constexpr int kWaitMilliseconds = 1000;

    TUDPSocket() = default;
    // Stops the receive thread (within one wait) and closes the socket.
    ~TUDPSocket() override;

    // Nothing needs setting up on this system: both answer true.
    static bool initialize() { return true; }
    static bool release() { return true; }

    // Opens the socket (closing one already open), binds it to local when
    // given, and starts the receive thread when a callback is given. The
    // callback must read every waiting datagram until recv answers -9999.
    long open(TUDPAddress* local, Callback callback, void* context);
    // One datagram: bytes sent, -9999 when it would block, -50000 on failure.
    long send(const char* data, unsigned long size, const TUDPAddress* to);
    // One datagram, cut to size: bytes read, -9999 when none waits, -50000
    // on failure; from gets the sender's address and port.
    long recv(char* buffer, unsigned long size, TUDPAddress* from);

    bool isOpen() const { return m_socket >= 0; }
    bool isRunning() const { return m_bRunning.load(std::memory_order_acquire); }
    // The port the socket is bound to (the system's choice when it bound to
    // port 0 or was not bound); 0 without a socket.
    unsigned getLocalPort() const;

    static long addressSet(TUDPAddress* address, const char* host, unsigned port);
    static long addressSet(TUDPAddress* address, TUDPAddress::tSymbolicAddress which, unsigned port);

protected:
    void run() override;

private:
    void shutDown();

    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bStopRequested{false};
    Callback m_pCallback = nullptr;
    void* m_pContext = nullptr;
    int m_socket = -1;
};
