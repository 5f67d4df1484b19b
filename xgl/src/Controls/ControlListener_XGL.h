// The receiver of a control's events: panels and other listeners learn
// through it what the user did with a control.
#pragma once

#include <cstdint>

namespace QZ::XGL {

struct ControlEventData;

class ControlListener {
public:
    // controlID: the sending control's ID; event: 100001 and up. Answers
    // whether the listener handled the event.
    virtual bool onControlEvent(uint32_t controlID, uint32_t event, ControlEventData* data) = 0;

protected:
    ~ControlListener() = default;
};

} // namespace QZ::XGL
