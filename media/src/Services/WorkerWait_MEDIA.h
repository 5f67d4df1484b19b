// While the host renders offline (freewheeling, faster than real time) a
// reader or writer on the audio thread that finds its worker behind waits
// for it instead of playing a hole or dropping frames: it wakes the worker
// and yields its time slice until the worker has done what it needs (or
// stops running). In real time it never waits. The decks' read-ahead and
// write-behind stages use it; any stage with a worker can (the Loop
// Machine's page reads: ready = the page is in, wake = its worker's trigger,
// running = the worker runs).
#pragma once

#include <thread>

namespace QZ::MEDIA {

// Whether ready() holds once waiting ended; waits only while mayWait.
template <class Ready, class Wake, class Running>
bool waitForWorker(bool mayWait, Ready&& ready, Wake&& wake, Running&& running)
{
    while (!ready() && mayWait && running()) {
        wake();
        std::this_thread::yield();
    }
    return ready();
}

} // namespace QZ::MEDIA
