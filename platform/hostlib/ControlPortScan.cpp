#include "platform/hostlib/ControlPortScan.h"

namespace QZ::HOSTLIB {

void ControlPortScan::setUp(float* lastValues, size_t count)
{
    m_pLast = lastValues;
    m_ports.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_ports[i] = &lastValues[i];
    m_runs.resize(count);
    m_singles.resize(count);
    m_runCount = 0;
    m_singleCount = 0;
    m_bStale = true;
}

void ControlPortScan::connect(size_t port, const float* value)
{
    const float* next = value != nullptr ? value : &m_pLast[port];
    if (next == m_ports[port])
        return; // a host that connects every port before every run
    m_ports[port] = next;
    m_bStale = true;
}

void ControlPortScan::layOut()
{
    m_bStale = false;
    m_runCount = 0;
    m_singleCount = 0;
    const size_t count = m_ports.size();
    for (size_t i = 0; i < count;) {
        const float* start = m_ports[i];
        if (start == &m_pLast[i]) {
            ++i; // unconnected
            continue;
        }
        size_t length = 1;
        while (i + length < count && m_ports[i + length] == start + length)
            ++length;
        if (length >= 4) {
            m_runs[m_runCount++] = {start, uint32_t(i), uint32_t(length)};
        } else {
            for (size_t k = 0; k < length; ++k)
                m_singles[m_singleCount++] = uint32_t(i + k);
        }
        i += length;
    }
}

} // namespace QZ::HOSTLIB
