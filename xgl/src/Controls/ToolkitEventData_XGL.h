// Records of the window-layer events that the toolkit itself sends to forms
// and controls (hint query, change of the selected control).
#pragma once

#include "uia/src/Events/EventTarget_UIA.h"

#include <cstdint>
#include <string>

namespace QZ::XGL {

class Control;

// 100003: which text shall the hint show at this point? The point is in the
// receiver's coordinates on arrival; a receiver that answers true fills text.
struct HintQueryEventData : UIA::EventData {
    int32_t x = 0;
    int32_t y = 0;
    std::string text;
};

// 100004: the newly selected control, null for none.
struct SelectedControlEventData : UIA::EventData {
    const Control* control = nullptr;
};

} // namespace QZ::XGL
