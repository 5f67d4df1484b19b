// Turns process signals (SIGINT, SIGTERM) into calls on the main loop's
// thread: the signal handler only writes the signal number into a pipe that
// the loop polls, the one thing a signal handler may safely do. One watch
// is active in the process at a time; stop() (also run by the destructor)
// puts the previous signal dispositions back.
#pragma once

#include <csignal>
#include <functional>
#include <initializer_list>
#include <vector>

namespace QZ::UIA::DETAIL {

class MainLoopPosix;

class SignalWatchPosix {
public:
    using Callback = std::function<void(int signal)>;

    SignalWatchPosix() = default;
    ~SignalWatchPosix() { stop(); }
    SignalWatchPosix(const SignalWatchPosix&) = delete;
    SignalWatchPosix& operator=(const SignalWatchPosix&) = delete;

    // False when another watch is active or the pipe cannot be made.
    bool start(MainLoopPosix& loop, std::initializer_list<int> signals, Callback callback);
    void stop();
    bool isActive() const { return m_pLoop != nullptr; }

private:
    void onReadable();

    MainLoopPosix* m_pLoop = nullptr;
    Callback m_callback;
    int m_readFd = -1;
    std::vector<std::pair<int, struct sigaction>> m_previous;
};

} // namespace QZ::UIA::DETAIL
