// The user's automation gestures on host controls (touch, change, release)
// on their way to the editor's host: the thread that reports them (the
// instance's service thread or an idle call, one at a time under the
// interface's report lock) pushes, the editor's idle call pops. A fixed ring
// without locks; a full ring drops the gesture and counts it. Off while no
// editor window drains it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace QZ::RTAS {

class GestureQueue {
public:
    enum eAction : uint8_t { eTouch = 1, eChange = 2, eRelease = 3 };
    struct Gesture {
        uint32_t index = 0; // host control, 0-based
        eAction action = eTouch;
        float value = 0.0f; // normalised 0..1 (changes only)
    };
    static constexpr uint32_t kCapacity = 1024;

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_bEnabled.load(std::memory_order_acquire); }
    // False (and counted) when the ring is full or the queue is off.
    bool push(const Gesture& gesture);
    bool pop(Gesture& gesture);
    uint32_t getDroppedCount() const { return m_uDropped.load(std::memory_order_relaxed); }

private:
    std::array<Gesture, kCapacity> m_ring{};
    std::atomic<uint32_t> m_uHead{0}; // next to pop
    std::atomic<uint32_t> m_uTail{0}; // next to push
    std::atomic<uint32_t> m_uDropped{0};
    std::atomic<bool> m_bEnabled{false};
};

} // namespace QZ::RTAS
