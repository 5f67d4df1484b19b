/*
 * Wraps a non-blocking IPv4 datagram socket and, when open is given a callback, a thread that
 * waits for data and calls it. The callback does the reading itself through recv; without one
 * there is no thread and the owner reads when it likes. A stop flag shared with the thread ends
 * its loop, and shutDown joins it before the descriptor is closed. Addresses are in host byte
 * order everywhere except inside sockaddr_in.
 */
#include "osc/TUDPSocket_OSC.h"

#include "osc/UDPError_OSC.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Converts to network byte order; a port above 16 bits is cut, so 65537 becomes 1.
sockaddr_in toSockAddr(const TUDPAddress& address)
{
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = htons(uint16_t(address.getPort() & 0xFFFF));
    out.sin_addr.s_addr = htonl(address.getAddress());
    return out;
}

} // namespace

TUDPSocket::~TUDPSocket() { shutDown(); }

void TUDPSocket::shutDown()
{
    if (m_socket < 0)
        return;
    // Set before the wake-up below, so that the woken thread finds the flag and leaves without
    // another callback.
    m_bStopRequested.store(true, std::memory_order_release);
    if (isThreadAttached()) {
        // Wakes a thread waiting for data at once; otherwise it notices the
        // stop at the end of its wait.
        ::shutdown(m_socket, SHUT_RDWR);
        // The join comes before the close: the thread polls m_socket, and the system may give a
        // closed descriptor's number to another file.
        joinThread();
    }
    ::close(m_socket);
    m_socket = -1;
    m_pCallback = nullptr;
    m_pContext = nullptr;
}

long TUDPSocket::open(TUDPAddress* local, Callback callback, void* context)
{
    // Reopening ends the previous socket and its thread first.
    shutDown();
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return UDP::kUnknownError;
    // Non-blocking mode lets send and recv answer kWouldBlock instead of holding up the calling
    // thread.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        ::close(fd);
        return UDP::kUnknownError;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    if (local != nullptr) {
        const sockaddr_in where = toSockAddr(*local);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
            // errno is read before close, which may overwrite it.
            const long code = errno == EADDRINUSE ? UDP::kAddressInUse : UDP::kUnknownError;
            ::close(fd);
            return code;
        }
    }
    // Set only once binding has worked, so a failed open leaves the object closed, and before the
    // thread starts, since run polls it.
    m_socket = fd;
    if (callback == nullptr)
        return UDP::kNoError;
    // An earlier shutDown leaves the flag set, which would end the new thread's loop at once.
    m_bStopRequested.store(false, std::memory_order_release);
    m_pCallback = callback;
    m_pContext = context;
    if (!isThreadAttached())
        startThread(eNormalPriority);
    return UDP::kNoError;
}

long TUDPSocket::send(const char* data, unsigned long size, const TUDPAddress* to)
{
    if (m_socket < 0 || to == nullptr)
        return UDP::kUnknownError;
    const sockaddr_in where = toSockAddr(*to);
    const ssize_t sent = ::sendto(m_socket, data, size, 0, reinterpret_cast<const sockaddr*>(&where), sizeof where);
    if (sent >= 0)
        return long(sent);
    // A full send queue is told apart from other failures because TOSCSender::sendData keeps the
    // datagram for a later try only on kWouldBlock and drops it otherwise.
    return errno == EAGAIN || errno == EWOULDBLOCK ? UDP::kWouldBlock : UDP::kUnknownError;
}

long TUDPSocket::recv(char* buffer, unsigned long size, TUDPAddress* from)
{
    if (m_socket < 0)
        return UDP::kUnknownError;
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    // One call takes one datagram: bytes beyond size are lost, and an empty datagram gives 0,
    // which is not an error.
    const ssize_t got = ::recvfrom(m_socket, buffer, size, 0, reinterpret_cast<sockaddr*>(&sender), &length);
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? UDP::kWouldBlock : UDP::kUnknownError;
    if (from != nullptr) {
        from->setAddress(ntohl(sender.sin_addr.s_addr));
        from->setPort(ntohs(sender.sin_port));
    }
    return long(got);
}

// Asks the system rather than remembering the requested port, so after binding to port 0 it gives
// the port actually assigned. 0 means closed or failed.
unsigned TUDPSocket::getLocalPort() const
{
    sockaddr_in where{};
    socklen_t length = sizeof where;
    if (m_socket < 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&where), &length) != 0)
        return 0;
    return ntohs(where.sin_port);
}

void TUDPSocket::run()
{
    m_bRunning.store(true, std::memory_order_release);
    while (!m_bStopRequested.load(std::memory_order_acquire)) {
        pollfd wait{m_socket, POLLIN, 0};
        // The time limit bounds how long a stop can go unnoticed if nothing wakes the wait.
        const int ready = ::poll(&wait, 1, kWaitMilliseconds);
        if (ready < 0 && errno != EINTR)
            break;
        // A timeout or an interrupting signal just leads back to the stop check. The flag is
        // tested again because shutDown's wake-up also makes poll report the socket ready.
        if (ready <= 0 || m_bStopRequested.load(std::memory_order_acquire))
            continue;
        try {
            m_pCallback(m_pContext);
        } catch (const UDP::Error&) {
            // A UDP::Error from the callback ends the thread's loop but leaves the socket open
            // until shutDown.
            break;
        }
    }
    m_bRunning.store(false, std::memory_order_release);
}

long TUDPSocket::addressSet(TUDPAddress* address, const char* host, unsigned port)
{
    char ownName[256] = "localhost";
    if (host != nullptr && std::strcmp(host, "localhost") == 0) {
        if (::gethostname(ownName, sizeof ownName) != 0)
            std::strcpy(ownName, "localhost");
        // gethostname need not terminate a name it had to cut.
        ownName[sizeof ownName - 1] = '\0';
        host = ownName;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // A null host skips the lookup and ends as kHostNotFound.
    const int result = host != nullptr ? ::getaddrinfo(host, nullptr, &hints, &found) : EAI_NONAME;
    if (result != 0 || found == nullptr) {
        // Port 0 makes isComplete false, so this address is not taken for a destination despite
        // its broadcast value.
        address->setAddress(0xFFFFFFFFu);
        address->setPort(0);
        return result == EAI_NONAME || result == EAI_NODATA ? UDP::kHostNotFound : UDP::kUnknownError;
    }
    // The first result is used; the AF_INET hint makes the cast to sockaddr_in valid.
    const auto* where = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    address->setAddress(ntohl(where->sin_addr.s_addr));
    address->setPort(port);
    address->setName(host);
    ::freeaddrinfo(found);
    return UDP::kNoError;
}

long TUDPSocket::addressSet(TUDPAddress* address, TUDPAddress::tSymbolicAddress which, unsigned port)
{
    // Indexed by the enum's values 0 to 2, so the order must match tSymbolicAddress; the range
    // check below guards the access.
    static constexpr uint32_t kAddresses[] = {INADDR_ANY, INADDR_LOOPBACK, INADDR_BROADCAST};
    if (which < TUDPAddress::eAny || which > TUDPAddress::eBroadcast)
        return UDP::kBadValue;
    address->setAddress(kAddresses[which]);
    address->setPort(port);
    return UDP::kNoError;
}
