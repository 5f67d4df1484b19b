// Counts every invalidation of a control or a form, in every window: a form
// manager whose last invalid-region pass saw the same count has nothing to
// collect, so the pass on the frame tick does not walk the forms and their
// controls (an editor at rest invalidates nothing between ticks). Main
// thread only, like all drawing.
#pragma once

#include <cstdint>

namespace QZ::XGL::DETAIL {

class InvalidationStamp {
public:
    static void note() { ++s_uCount; }
    static uint64_t get() { return s_uCount; }

private:
    static inline uint64_t s_uCount = 0;
};

} // namespace QZ::XGL::DETAIL
