// Hand-over of a value made of several words (a speaker-load row, a pair of
// rates) from any thread to the audio thread, taken up whole.
//
//   setters (any thread, also several at once):  post(value)
//   audio thread, at its control tick:           take(value)
//
// A post replaces a value posted earlier and not yet taken, so the audio
// thread always takes the latest complete value and never a mix of two. No
// side waits: a writer claims a free slot with one compare-and-swap, fills
// it and publishes its number with one exchange; the reader exchanges the
// number out and frees the slot after copying. A slot is busy while it is
// being written, published or read, so four slots serve up to two writers at
// the same time (one published, one being read, one per writer).
//
// Plain data (the state words are accessed through std::atomic_ref), so a
// kernel embeds it by value and the rack may copy it byte for byte while no
// thread uses it.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace QZ::DSP {

template <class T, int Slots = 4>
class StagedValue {
    static_assert(std::is_trivially_copyable_v<T>, "staged values are copied byte for byte");
    static_assert(Slots >= 3 && Slots <= 127, "a slot for the writer, the published value and the reader");

public:
    // Drops whatever is posted; only while no other thread uses the object.
    void clear()
    {
        for (uint8_t& state : m_uState)
            state = c_uFree;
        m_iPublished = c_iNone;
    }

    void post(const T& value)
    {
        const int slot = claim();
        m_aSlots[slot] = value;
        const int8_t replaced = published().exchange(static_cast<int8_t>(slot), std::memory_order_acq_rel);
        if (replaced != c_iNone)
            state(replaced).store(c_uFree, std::memory_order_release);
    }

    // True and the latest posted value when one waits; false otherwise.
    bool take(T& value)
    {
        const int8_t slot = published().exchange(c_iNone, std::memory_order_acq_rel);
        if (slot == c_iNone)
            return false;
        value = m_aSlots[slot];
        state(slot).store(c_uFree, std::memory_order_release);
        return true;
    }

    bool isPosted() const
    {
        return std::atomic_ref<int8_t>(const_cast<int8_t&>(m_iPublished)).load(std::memory_order_acquire) != c_iNone;
    }

private:
    static constexpr uint8_t c_uFree = 0;
    static constexpr uint8_t c_uBusy = 1;
    static constexpr int8_t c_iNone = -1;

    std::atomic_ref<int8_t> published() { return std::atomic_ref<int8_t>(m_iPublished); }
    std::atomic_ref<uint8_t> state(int slot) { return std::atomic_ref<uint8_t>(m_uState[slot]); }

    int claim()
    {
        for (;;) {
            for (int slot = 0; slot < Slots; ++slot) {
                uint8_t expected = c_uFree;
                if (state(slot).compare_exchange_strong(expected, c_uBusy, std::memory_order_acquire))
                    return slot;
            }
        }
    }

    T m_aSlots[Slots];
    uint8_t m_uState[Slots] = {};
    int8_t m_iPublished = c_iNone;
};

} // namespace QZ::DSP
