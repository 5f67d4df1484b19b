// The transport request block both tape decks share: it lives in the head
// deck's audio unit and both engines point at it. While byte 0 ("linked")
// is set, play, pause and stop requests go through the block and both decks
// carry them out in the next control period, the head deck first.
//
// A request is posted by a user-interface thread (or by the audio thread at
// the end of a file): the taken bytes are cleared first and the request byte
// is set last, with release order; the audio thread reads them at a control
// period boundary. Each byte is a relaxed or release/acquire atomic access,
// so the block stays ten plain bytes.
#pragma once

#include <atomic>
#include <cstdint>

namespace QZ::VANE::COMP {

class TransportRequests {
public:
    enum eByte : int {
        eLinked = 0,
        ePlayRequested = 1,
        ePlayTakenByHead = 2,
        ePlayTakenByTail = 3,
        ePauseRequested = 4,
        ePauseTakenByHead = 5,
        ePauseTakenByTail = 6,
        eStopRequested = 7,
        eStopTakenByHead = 8,
        eStopTakenByTail = 9,
        eNumBytes = 10,
    };

    bool get(eByte index) const
    {
        return std::atomic_ref<const uint8_t>(m_aBytes[index]).load(std::memory_order_acquire) != 0;
    }
    void set(eByte index, bool value)
    {
        std::atomic_ref<uint8_t>(m_aBytes[index]).store(value ? 1 : 0, std::memory_order_release);
    }
    // A new request: both taken bytes cleared, then the request byte set.
    // Play and pause are each other's opposite: the later one cancels the
    // earlier while the decks have not taken it (parameter values written
    // again by a restore post pauses that the first block's Play would
    // otherwise meet and lose to).
    void post(eByte request)
    {
        if (request == ePlayRequested)
            set(ePauseRequested, false);
        else if (request == ePauseRequested)
            set(ePlayRequested, false);
        set(static_cast<eByte>(request + 1), false);
        set(static_cast<eByte>(request + 2), false);
        set(request, true);
    }

private:
    uint8_t m_aBytes[eNumBytes] = {};
};

} // namespace QZ::VANE::COMP
