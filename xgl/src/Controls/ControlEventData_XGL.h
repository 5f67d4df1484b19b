// The record passed with a control event, and the control event numbers
// every control of the toolkit shares. The sender builds the record on its
// stack for the call only; controls that report more derive from it.
#pragma once

#include "uia/src/Events/EventTarget_UIA.h"

#include <cstdint>

namespace QZ::XGL {

enum eControlEvent : uint32_t {
    eCtlValueChanged = 100001,     // the control's value (its own record)
    eCtlSelectionChanged = 100002, // ControlSelectionEventData
    eCtlReflected = 100003,        // the reflected window-layer event
    eCtlEditBegin = 100004,        // an edit gesture begins
    eCtlEditEnd = 100005,          // an edit gesture ends
    eCtlClassEvents = 100101,      // first number of the classes' own events
};

// Window-layer events of the same numbers that forms and the form manager
// send to controls through sendEvent.
enum eToolkitEvent : uint32_t {
    eTkCaptureLost = 100001,     // an empty EventData: a captured gesture must end
    eTkKeyFocusLost = 100002,    // an empty EventData
    eTkHintQuery = 100003,       // HintQueryEventData
    eTkSelectedChanged = 100004, // SelectedControlEventData
};

struct ControlEventData {
    uint32_t uiaEvent = 0;                 // the window-layer event that caused it, 0 for none
    UIA::EventData* eventData = nullptr; // its record, null for none
};

struct ControlSelectionEventData : ControlEventData {
    bool selected = false;
};

} // namespace QZ::XGL
