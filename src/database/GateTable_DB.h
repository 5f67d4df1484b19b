// The last pressed state seen for each abstract control (an "old gate"), so
// that a switch acts only on its press. It lives in a fixed table, filled by
// open addressing, so the event thread (the audio thread while audio runs)
// records a control's first press without allocating.
//
// The table holds kCapacity controls, far more than a scheme has pedals and
// selectors. Once it is full a control it has never seen keeps no state:
// each of its presses counts as a press edge.
#pragma once

#include "src/database/Event_AUDIO.h"

#include <array>
#include <cstdint>

namespace QZ::VANE::DB {

class GateTable {
public:
    using tKey = AUDIO::Event::AbstractEventFingerprint;
    static constexpr uint32_t kCapacity = 1024;

    bool has(tKey key) const;
    // The stored state; a missing entry is added as false.
    bool get(tKey key);
    void set(tKey key, bool gate);

private:
    struct tSlot {
        uint32_t m_uKey = 0;
        bool m_bUsed = false;
        bool m_bGate = false;
    };

    // The key's slot, or the free slot where it would go; null when the key
    // is not there and the table is full.
    const tSlot* find(tKey key) const;
    tSlot* find(tKey key) { return const_cast<tSlot*>(static_cast<const GateTable*>(this)->find(key)); }

    std::array<tSlot, kCapacity> m_aSlots{};
};

} // namespace QZ::VANE::DB
