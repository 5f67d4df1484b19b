#include "tools/render/Interruption.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace korvane_render {

namespace {

// Fixed storage and lock-free atomics: a handler may only make
// async-signal-safe calls, and it may run on any of the process's threads
// (the plug-in's too). The main thread writes a path before it marks its
// slot used.
constexpr int kSlots = 4;
char s_partPaths[kSlots][PATH_MAX];
std::atomic<int> s_partUsed[kSlots];
std::atomic<int> s_rendering{0};
std::atomic<int> s_stop{0}; // the signal that asked the render to stop
static_assert(std::atomic<int>::is_always_lock_free);

void removeParts()
{
    for (int i = 0; i < kSlots; ++i)
        if (s_partUsed[i] != 0)
            ::unlink(s_partPaths[i]);
}

// Ends the program as the signal does by default; also from the handler,
// where the signal is blocked until it returns.
[[noreturn]] void endWith(int signal)
{
    removeParts();
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

extern "C" void onSignal(int signal)
{
    int none = 0;
    if (s_rendering.load() != 0 && s_stop.compare_exchange_strong(none, signal))
        return;
    endWith(signal);
}

} // namespace

void Interruption::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    struct sigaction action{};
    action.sa_handler = onSignal;
    // The handler returns while the render runs: the calls it interrupts on
    // any thread (the plug-in's included) are restarted where the system
    // restarts them.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

bool Interruption::isRequested()
{
    return s_stop.load() != 0;
}

void Interruption::endIfInterrupted()
{
    if (const int signal = s_stop.load(); signal != 0)
        endWith(signal);
}

int Interruption::rememberPart(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    install();
    for (int i = 0; i < kSlots; ++i) {
        if (s_partUsed[i] == 0) {
            std::memcpy(s_partPaths[i], path.c_str(), path.size() + 1);
            s_partUsed[i] = 1;
            return i;
        }
    }
    return -1;
}

void Interruption::forgetPart(int slot)
{
    if (slot >= 0)
        s_partUsed[slot] = 0;
}

Interruption::Rendering::Rendering()
{
    install();
    s_rendering = 1;
}

Interruption::Rendering::~Rendering()
{
    s_rendering = 0;
}

} // namespace korvane_render
