// Counts the invalidations of controls and forms, in every window. A form
// manager whose last invalid-region pass saw the same count has nothing to
// collect, so the pass on the frame tick does not walk the forms and their
// controls. The waking count leaves out the ambient displays (a control
// that changes by itself, such as the engine's load): a form manager rests
// (only some of its frame ticks reach its forms) while that count stands. Main
// thread only, like all drawing.
#pragma once

#include <cstdint>

namespace QZ::XGL::DETAIL {

class InvalidationStamp {
public:
    static void note(bool wakes = true)
    {
        ++s_uCount;
        if (wakes)
            ++s_uWaking;
    }
    static uint64_t get() { return s_uCount; }
    static uint64_t getWaking() { return s_uWaking; }

private:
    static inline uint64_t s_uCount = 0;
    static inline uint64_t s_uWaking = 0;
};

} // namespace QZ::XGL::DETAIL
