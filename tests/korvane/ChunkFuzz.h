// Damages a saved block in two ways and loads each damaged copy: every
// truncation (each must be refused with ChunkBlockError) and single bit
// flips from a fixed seed (refused or read; either way nothing undefined).
// After each flip the caller's check runs on what the load left.
#pragma once

#include "src/database/ChunkBlock_DB.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace korvane_test {

// load(bytes) loads a copy and answers whether it threw ChunkBlockError.
template <typename Load, typename Check>
void fuzzBlock(const std::vector<uint8_t>& good, Load load, uint32_t seed, int flips, Check check)
{
    for (size_t cut = 0; cut < good.size(); ++cut) {
        const std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_TRUE(load(bytes)) << "cut at " << cut;
    }
    std::mt19937 rng(seed);
    for (int round = 0; round < flips; ++round) {
        std::vector<uint8_t> bytes = good;
        bytes[rng() % bytes.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        load(bytes);
        check();
    }
    EXPECT_FALSE(load(good));
}

// The loader of fuzzBlock for a component or unit with load(Stream&).
template <class T>
auto blockLoader(T& target)
{
    return [&target](const std::vector<uint8_t>& bytes) {
        bool threw = false;
        loadFromBytes(bytes, [&](QZ::GP::Stream& s) {
            try {
                target.load(s);
            } catch (const QZ::VANE::DB::ChunkBlockError&) {
                threw = true;
            }
        });
        return threw;
    };
}

} // namespace korvane_test
