/*
 * Keeps gate states in a fixed array by linear probing. Lookups and stores share one search, which
 * yields the key's slot or the free one where it belongs.
 */
#include "src/database/GateTable_DB.h"

#include <bit>

namespace QZ::VANE::DB {

static_assert((GateTable::kCapacity & (GateTable::kCapacity - 1)) == 0, "the probe wraps with a mask");

const GateTable::tSlot* GateTable::find(tKey key) const
{
    // Fibonacci hashing spreads fingerprints that differ only in their index
    // (bits 16-31) or type (bits 8-15) over the whole table.
    constexpr uint32_t kMask = kCapacity - 1;
    // 1024 slots leave a shift of 22, so the top ten bits form the index: key 1 starts at slot
    // 632.
    constexpr int kShift = 32 - std::countr_zero(kCapacity);
    uint32_t index = (key.getValue() * 0x9E3779B1u) >> kShift;
    for (uint32_t probe = 0; probe < kCapacity; ++probe, index = (index + 1) & kMask) {
        const tSlot& slot = m_aSlots[index];
        // Entries are never removed, so a free slot proves the key absent. The flag, not the key,
        // marks use, so key 0 works.
        if (!slot.m_bUsed || slot.m_uKey == key.getValue())
            return &slot;
    }
    return nullptr;
}

bool GateTable::has(tKey key) const
{
    const tSlot* slot = find(key);
    return slot != nullptr && slot->m_bUsed;
}

bool GateTable::get(tKey key)
{
    tSlot* slot = find(key);
    if (slot == nullptr)
        return false;
    if (!slot->m_bUsed)
        *slot = tSlot{key.getValue(), true, false};
    return slot->m_bGate;
}

void GateTable::set(tKey key, bool gate)
{
    if (tSlot* slot = find(key))
        *slot = tSlot{key.getValue(), true, gate};
}

} // namespace QZ::VANE::DB
