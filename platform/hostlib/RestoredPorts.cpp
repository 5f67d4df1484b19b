/*
 * Writes the port record behind a saved settings record, reads it back on a restore, and judges
 * per control whether the port's value goes over the restored rack. restored fills the plain
 * arrays while the stage is eWriting and publishes them with eReady; takeUp then holds eTaking
 * while it calls decide, so the two threads never use the arrays together.
 */
#include "platform/hostlib/RestoredPorts.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace QZ::HOSTLIB {

namespace {

void appendU32(std::vector<uint8_t>& bytes, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(v >> (8 * i)));
}

void appendF32(std::vector<uint8_t>& bytes, float f)
{
    uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    appendU32(bytes, v);
}

uint32_t u32At(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

float f32At(const uint8_t* bytes)
{
    const uint32_t v = u32At(bytes);
    float f = 0.0f;
    std::memcpy(&f, &v, 4);
    return f;
}

} // namespace

RestoredPorts::RestoredPorts(size_t controls) : m_seen(controls), m_saved(controls), m_rack(controls) {}

void RestoredPorts::appendTrailer(std::vector<uint8_t>& record, const std::vector<float>& seen,
                                  const std::vector<float>& rack)
{
    const size_t count = std::min(seen.size(), rack.size());
    record.insert(record.end(), kMagic, kMagic + 4);
    appendU32(record, uint32_t(count));
    for (size_t i = 0; i < count; ++i)
        appendF32(record, seen[i]);
    for (size_t i = 0; i < count; ++i)
        appendF32(record, rack[i]);
}

void RestoredPorts::restored(const uint8_t* stored, size_t length, uint32_t recordSize, const std::vector<float>& rack)
{
    // A run that is taking the last restore's values ends without waiting;
    // this thread waits for it.
    for (int stage = m_stage.load(std::memory_order_acquire);;) {
        if (stage == eTaking) {
            std::this_thread::yield();
            stage = m_stage.load(std::memory_order_acquire);
            continue;
        }
        if (m_stage.compare_exchange_weak(stage, eWriting, std::memory_order_acquire))
            break;
    }
    const uint8_t* trailer = stored + recordSize;
    const size_t room = length > recordSize ? length - recordSize : 0;
    const size_t count = room >= 8 && std::memcmp(trailer, kMagic, 4) == 0 ? u32At(trailer + 4) : 0;
    // Each control takes 8 bytes after the 8-byte head, so 24 bytes of room allow a count of 2.
    // Dividing the room avoids the overflow that multiplying a huge stored count could cause.
    m_bHasTrailer = count != 0 && count <= (room - 8) / 8;
    m_nTrailerCount = m_bHasTrailer ? std::min(count, m_seen.size()) : 0;
    for (size_t i = 0; i < m_nTrailerCount; ++i) {
        m_seen[i] = f32At(trailer + 8 + 4 * i);
        // The second array starts after all stored port values, so its offset uses the stored
        // count even when fewer controls are kept.
        m_saved[i] = f32At(trailer + 8 + 4 * (count + i));
    }
    std::copy_n(rack.begin(), std::min(rack.size(), m_rack.size()), m_rack.begin());
    m_stage.store(eReady, std::memory_order_release);
}

// With 0.2 seen, 0.7 saved and a rack of 0.7, a port still at 0.2 is stale and gives false, while
// a port at 0.5 gives true.
bool RestoredPorts::decide(size_t index, float port) const
{
    if (!m_bHasTrailer)
        return false;
    if (port == m_rack[index])
        return false; // the restored rack holds it already
    if (index >= m_nTrailerCount)
        return true;
    // The port value the state recorded, stale when it was saved.
    return !(port == m_seen[index] && m_seen[index] != m_saved[index]);
}

} // namespace QZ::HOSTLIB
