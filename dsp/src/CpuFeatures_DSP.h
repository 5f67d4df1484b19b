// The optional instruction sets of the processor that kernels choose a
// faster path by, found once when the library loads. Every such path gives
// the same bits as the baseline x86-64 one; tests hold the kernels to the
// baseline to compare the two.
#pragma once

#include <atomic>

namespace QZ::DSP {

class CpuFeatures {
public:
    // SSE4.1 (roundss and its kin) is there and not held back.
    static bool hasSse41() { return s_bSse41.load(std::memory_order_relaxed); }
    // AVX (the same operations in three-operand form) is there, the system
    // saves its registers, and it is not held back.
    static bool hasAvx() { return s_bAvx.load(std::memory_order_relaxed); }
    // true: every kernel takes its baseline path; false: the processor's own.
    static void holdToBaseline(bool hold);

private:
    static std::atomic<bool> s_bSse41;
    static std::atomic<bool> s_bAvx;
};

} // namespace QZ::DSP
