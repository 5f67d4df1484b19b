// The byte arrays of system-exclusive events. An event record has room for a
// 32-bit word only, so a system-exclusive event carries a handle of this
// store in its data word and the array's length in its extra word. Handles
// start at 1 and are never 0; the consumer of the event releases its handle.
#pragma once

#include "ab/src/Event_AB.h"

#include <cstdint>
#include <vector>

namespace QZ::XHL {

class SysExStore {
public:
    // The event type of a system-exclusive event.
    static constexpr int32_t kSysExEventType = 2;

    // Stores the bytes and answers their handle.
    static uint32_t add(std::vector<uint8_t> bytes);
    // A copy of the bytes of a handle; false for an unknown handle.
    static bool get(uint32_t handle, std::vector<uint8_t>& bytes);
    // Frees the bytes of a handle; unknown handles are ignored.
    static void release(uint32_t handle);
    // Arrays held now.
    static size_t size();

    // A type-2 event referring to the bytes (stored here).
    static AB::Event makeEvent(std::vector<uint8_t> bytes);
    static uint32_t handleOf(const AB::Event& event) { return event.getDataWord(); }
    static uint32_t lengthOf(const AB::Event& event) { return event.extra; }
};

} // namespace QZ::XHL
