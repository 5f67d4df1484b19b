// Finds the control ports whose host value differs from the value the
// plug-in saw last, once per block, over some 550 ports.
//
// Hosts usually keep their control values in one array (a port's value
// beside the next port's): such a run of ports is compared with the last
// values in one call, which returns the first group of sixteen ports that
// differs somewhere (four ports per compare and one test per sixteen; where
// the processor has AVX, eight per compare and one test per two hundred and
// fifty-six, then one for all the ports left, the last few read as the eight
// that end the run, so that nothing past the run is read; only where that test
// finds a change is the run read again by groups of sixteen). Ports whose values lie
// elsewhere are read one by one. A port the host has not connected reads its
// own last value, which it always equals (or a NaN that is dropped as any),
// so it is not scanned at all.
//
// Threads: everything here belongs to the audio thread, where a host both
// connects ports and runs the plug-in. A connection only marks the layout
// stale; the next scan lays it out again (no allocation: the room is made
// when the ports are set up).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace QZ::HOSTLIB {

class ControlPortScan {
public:
    // count ports, each unconnected (reading its own entry of lastValues,
    // which the scan's owner keeps and updates).
    void setUp(float* lastValues, size_t count);

    size_t size() const { return m_ports.size(); }
    // The port's value: the host's, or its last value while unconnected.
    float valueOf(size_t port) const { return *m_ports[port]; }
    // Null disconnects the port.
    void connect(size_t port, const float* value);
    // Compares in the baseline encoding from now on, whatever the processor
    // has (its test compares both).
    void holdToBaseline() { m_pNextDiffering = nextDifferingOfSixteen; }

    // Calls changed(port, value) for every port whose value differs from
    // its last value (compared as floats: a NaN differs from everything),
    // in the order of the ports within each run.
    template <class Changed>
    void scan(Changed&& changed);

private:
    struct Run {
        const float* values; // the host's values of ports first .. first + length - 1
        uint32_t first;
        uint32_t length;
    };

    void layOut();
    // The first group of sixteen ports at from, from + 16, ... below end
    // whose values and last values differ somewhere (the last group ends at
    // end, however short); end when none does.
    using NextDiffering = uint32_t (*)(const float* values, const float* last, uint32_t from, uint32_t end);
    static uint32_t nextDifferingOfSixteen(const float* values, const float* last, uint32_t from, uint32_t end);
    // The same in the AVX encoding, eight ports per compare, where the
    // processor has it.
    [[gnu::target("avx")]] static uint32_t nextDifferingOfSixteenAvx(const float* values, const float* last,
                                                                     uint32_t from, uint32_t end);

    NextDiffering m_pNextDiffering = nextDifferingOfSixteen;
    float* m_pLast = nullptr;
    std::vector<const float*> m_ports; // unconnected: the port's last value
    std::vector<Run> m_runs;           // of four ports or more
    std::vector<uint32_t> m_singles;   // the other connected ports
    size_t m_runCount = 0;
    size_t m_singleCount = 0;
    bool m_bStale = true;
};

template <class Changed>
void ControlPortScan::scan(Changed&& changed)
{
    if (m_bStale) [[unlikely]]
        layOut();
    const float* last = m_pLast;
    for (size_t r = 0; r < m_runCount; ++r) {
        const Run run = m_runs[r];
        const float* values = run.values;
        const float* seen = last + run.first;
        // The groups without a change (nearly all, nearly always) pass in
        // one call per run.
        for (uint32_t g = m_pNextDiffering(values, seen, 0, run.length); g < run.length;
             g = m_pNextDiffering(values, seen, g + 16, run.length)) {
            const uint32_t groupEnd = std::min(g + 16, run.length);
            for (uint32_t i = g; i < groupEnd; ++i) {
                const float v = values[i];
                if (v != seen[i])
                    changed(size_t(run.first + i), v);
            }
        }
    }
    const float* const* ports = m_ports.data();
    const uint32_t* singles = m_singles.data();
    for (size_t s = 0; s < m_singleCount; ++s) {
        const uint32_t port = singles[s];
        const float v = *ports[port];
        if (v != last[port]) [[unlikely]]
            changed(size_t(port), v);
    }
}

} // namespace QZ::HOSTLIB
