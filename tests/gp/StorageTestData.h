// Test data shared by the storage and stream tests.
#pragma once

#include "gp/src/Common/MemoryStorage_GP.h"

#include <cstdint>
#include <random>
#include <vector>

namespace storage_test {

using Bytes = std::vector<uint8_t>;

// Compressible but not trivial: a random walk of small steps.
inline Bytes makeData(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes data(n);
    uint8_t v = 0;
    for (auto& b : data) {
        v = static_cast<uint8_t>(v + (rng() % 7) - 3);
        b = v;
    }
    return data;
}

// A little-endian 32-bit field of a byte image.
inline uint32_t le32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// What was written into a memory storage (up to its position).
inline Bytes written(const QZ::GP::MemoryStorage& memory)
{
    return Bytes(memory.getBuffer(), memory.getBuffer() + memory.getPos());
}

} // namespace storage_test
