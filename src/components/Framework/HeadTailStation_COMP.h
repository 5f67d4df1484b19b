// What the rack model asks of a loop machine (components-table ID 53000):
// whether it stands at the head of the user's components or at their tail.
// The loop machine implements it; its save and load (Component's, then the
// state as U32) carry the state.
#pragma once

#include <cstdint>

namespace QZ::VANE::COMP {

class HeadTailStation {
public:
    enum eHeadTailState : int32_t {
        eUnknown = 0, // not yet known
        eHead = 1,    // no non-fixed component before it
        eTail = 2,
    };

    virtual ~HeadTailStation() = default;
    virtual int32_t getHeadTailState() const = 0;
};

} // namespace QZ::VANE::COMP
