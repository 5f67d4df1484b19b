/*
 * Carries signals through a pipe from the handler to the loop's thread. start() publishes the
 * write end in one process-wide atomic, which the handler reads; onReadable() then drains the read
 * end and runs the callback once per byte. stop() undoes these steps in reverse order.
 */
#include "platform/mainloop/SignalWatchPosix.h"

#include "platform/mainloop/MainLoopPosix.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace QZ::UIA::DETAIL {

namespace {

// The write end of the active watch's pipe; -1 while none is active.
std::atomic<int> s_signalWriteFd{-1};

extern "C" void korvaneSignalToPipe(int signal)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const int fd = s_signalWriteFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const unsigned char byte = (unsigned char)signal;
        [[maybe_unused]] ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

bool SignalWatchPosix::start(MainLoopPosix& loop, std::initializer_list<int> signals, Callback callback)
{
    if (m_pLoop || s_signalWriteFd.load() >= 0)
        return false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    if (!loop.addDescriptor(fds[0], POLLIN, [this](short) { onReadable(); })) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    m_pLoop = &loop;
    m_callback = std::move(callback);
    m_readFd = fds[0];
    // Published before the handlers are installed, so that the first signal already finds the
    // pipe.
    s_signalWriteFd.store(fds[1]);

    struct sigaction action {};
    action.sa_handler = korvaneSignalToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : signals) {
        struct sigaction previous {};
        if (::sigaction(sig, &action, &previous) == 0)
            m_previous.push_back({sig, previous});
    }
    return true;
}

void SignalWatchPosix::stop()
{
    if (!m_pLoop)
        return;
    // The handlers come off before the descriptor they write to is closed.
    for (const auto& [sig, previous] : m_previous)
        ::sigaction(sig, &previous, nullptr);
    m_previous.clear();
    const int writeFd = s_signalWriteFd.exchange(-1);
    ::close(writeFd);
    m_pLoop->removeDescriptor(m_readFd);
    ::close(m_readFd);
    m_readFd = -1;
    m_pLoop = nullptr;
    m_callback = nullptr;
}

void SignalWatchPosix::onReadable()
{
    unsigned char signals[64];
    ssize_t count;
    // A callback that calls stop() clears m_pLoop, which ends both loops before the closed
    // descriptor is read again; otherwise the drained non-blocking pipe ends the read with -1.
    while (m_pLoop && (count = ::read(m_readFd, signals, sizeof signals)) > 0) {
        for (ssize_t i = 0; i < count && m_pLoop; ++i) {
            Callback callback = m_callback; // the callback may stop the watch
            callback(signals[i]);
        }
    }
}

} // namespace QZ::UIA::DETAIL
