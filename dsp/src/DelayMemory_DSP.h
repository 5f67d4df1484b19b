// Storage for delay lines, rings and other large kernel state, owned outside
// the kernel's byte-copied data: an audio unit (or a test) keeps one
// DelayMemory, sizes it off the audio thread, and hands the kernel a pointer
// into it. The kernel's lines only point at the storage, so every byte copy of
// the kernel works on the same memory and nothing is freed twice; the memory
// outlives every copy and is never resized while a kernel can run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QZ::DSP {

class DelayMemory {
public:
    static constexpr std::size_t c_uAlignment = 32; // bytes: room for any vector load

    // Entries of a power-of-two ring for at least `entries` (the reverbs'
    // rule): 2 << trunc(log2(entries)), log2 as ln / ln 2 in double narrowed
    // to float before the truncation; 2 for one entry or fewer.
    static int32_t ringSizeFor(double entries);

    DelayMemory() = default;
    ~DelayMemory();
    DelayMemory(const DelayMemory&) = delete;
    DelayMemory& operator=(const DelayMemory&) = delete;

    // At least `floats` floats, 32-byte aligned and cleared. The block is
    // reallocated only when its size changes; otherwise it is cleared and
    // kept, so the pointers into it stay valid. A block that is replaced is
    // kept (unchanged) until the next replacement or the end of the memory:
    // a copy of the kernel made before, in a rack that has not swapped yet
    // or a block still running, reads valid memory until it is replaced.
    // Not for the audio thread.
    float* reserve(std::size_t floats);

    // The block and its size in floats (null and 0 before reserve).
    float* data() const { return m_pData; }
    std::size_t size() const { return m_uSize; }

    // Zeroes the block.
    void clear();

    // Frees the block and the one it replaced.
    void release();

private:
    static void freeBlock(float*& block);

    float* m_pData = nullptr;
    std::size_t m_uSize = 0;
    float* m_pReplaced = nullptr;
};

} // namespace QZ::DSP
