// The host owns its control ports: a value it sets after a restore or a
// preset load is heard, so that what the host shows and what sounds agree.
// A state holds two records of the controls, though: the parameters in the
// settings chunk, and the port values the host saved and restores with it.
// The two differ where the plug-in changed a parameter itself (a program
// change, the editor's preset browser) while the host's port kept the older
// value. Such a stale port value must not override the chunk.
//
// So a saved state carries, after the settings record, the plug-in's own
// record of the ports (a trailer readers of the record skip): for each
// control the port value it last took and its parameter's value at the
// save. At the first run after a restore each control is
//  - left as the restored rack has it when its port holds the value the
//    state recorded and that value was stale (it differed from the
//    parameter when the state was saved): the chunk holds the sound;
//  - applied otherwise, when the port differs from the restored parameter:
//    a value the host set after the restore, or a port value the state
//    holds for a parameter the chunk keeps no value of (a deck's Play).
// A state without the trailer (saved before it existed, or written by
// another tool) keeps the older rule: its port values are taken as seen and
// not applied. A control the host insists on (takeValue) is applied always.
//
// Trailer: "KVpv", U32 count, count F32 port values, count F32 parameter
// values, all little-endian.
//
// Threads: the restore thread hands what the next run needs over with a
// stage word (idle, writing, ready, taking); the audio thread takes it with
// one compare-and-exchange and never waits; a restore that finds the audio
// thread taking waits for it on its own thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace QZ::HOSTLIB {

class RestoredPorts {
public:
    static constexpr char kMagic[4] = {'K', 'V', 'p', 'v'};

    explicit RestoredPorts(size_t controls);

    // Appends the trailer of the controls' port values (seen) and parameter
    // values (rack) to a saved settings record.
    static void appendTrailer(std::vector<uint8_t>& record, const std::vector<float>& seen,
                              const std::vector<float>& rack);

    // Restore thread, after the instance accepted the record: the bytes the
    // host stored (the record's size field is recordSize, the trailer may
    // follow) and the restored parameters' values.
    void restored(const uint8_t* stored, size_t length, uint32_t recordSize, const std::vector<float>& rack);

    // Audio thread, at the start of each run: after a restore, decides for
    // every control and leaves in lastValues the port's value (taken as
    // seen) or a NaN (applied by this run's port scan). portValue(i) is the
    // host's value of port i. Never allocates or waits.
    template <class PortValue>
    void takeUp(float* lastValues, size_t count, PortValue&& portValue);

private:
    enum eStage : int { eIdle, eWriting, eReady, eTaking };
    // Whether port index's value is applied over the restored rack.
    bool decide(size_t index, float port) const;

    std::atomic<int> m_stage{eIdle};
    bool m_bHasTrailer = false;
    size_t m_nTrailerCount = 0;
    std::vector<float> m_seen; // port values at the save
    std::vector<float> m_saved; // parameter values at the save
    std::vector<float> m_rack;  // parameter values after the restore
};

template <class PortValue>
void RestoredPorts::takeUp(float* lastValues, size_t count, PortValue&& portValue)
{
    int ready = eReady;
    if (m_stage.load(std::memory_order_relaxed) != eReady) [[likely]]
        return;
    if (!m_stage.compare_exchange_strong(ready, eTaking, std::memory_order_acquire))
        return;
    for (size_t i = 0; i < count && i < m_rack.size(); ++i) {
        const float port = portValue(i);
        // A save reads the last values on its own thread.
        std::atomic_ref<float> last(lastValues[i]);
        const float seen = last.load(std::memory_order_relaxed);
        if (seen != seen || port != port) // insisted on (the scan applies it), or no number
            continue;
        // A NaN differs from every port value: this run's scan applies it.
        last.store(decide(i, port) ? std::numeric_limits<float>::quiet_NaN() : port, std::memory_order_relaxed);
    }
    m_stage.store(eIdle, std::memory_order_release);
}

} // namespace QZ::HOSTLIB
