// The layer's event numbers and the records they carry. The number fixes
// the record: a receiver casts the EventData pointer to the record of the
// number it handles.
#pragma once

#include "uia/src/Events/EventTarget_UIA.h"

#include <cstdint>

namespace QZ::GP {
class FileName;
} // namespace QZ::GP

namespace QZ::UIA {

class HMenu;
class DragDropData;

enum eEventID : uint32_t {
    eEvtTimer = 2,                  // TimerEventData
    eEvtMouseButton = 1000,         // MouseButtonEventData
    eEvtMouseMove = 1001,           // MouseMoveEventData
    eEvtMouseWheel = 1002,          // MouseWheelEventData
    eEvtMouseEnter = 1003,          // MouseEventData
    eEvtMouseLeave = 1004,          // MouseEventData
    eEvtKeyDown = 1100,             // KeyDownEventData
    eEvtKeyUp = 1101,               // KeyEventData
    eEvtChar = 1102,                // CharEventData
    eEvtCommand = 1200,             // CommandExecuteEventData
    eEvtCommandUpdate = 1201,       // CommandUpdateEventData
    eEvtMenuUpdate = 1202,          // CommandUpdateEventData, command -1
    eEvtDragOver = 1300,            // DragDropRequestEventData
    eEvtDrop = 1301,                // DragDropReceiveEventData
    eEvtDragGetData = 1302,         // DragDropGetDataEventData
    eEvtDragLeft = 1303,            // DragDropLeavedEventData
    eEvtDragFinished = 1304,        // DragDropFinishedEventData
    eEvtAppActivated = 10000,       // none
    eEvtAppDeactivated = 10001,     // none
    eEvtQuitQuery = 10002,          // BoolQueryEventData
    eEvtOpenDocument = 10003,       // OpenDocumentEventData
    eEvtWindowCreated = 1000000,    // none
    eEvtWindowDestroyed = 1000001,  // none
    eEvtPaint = 1000002,            // WindowBase::PaintEventData
    eEvtWindowResized = 1000003,    // none
    eEvtWindowActivated = 1000005,  // none
    eEvtWindowDeactivated = 1000006, // none
    eEvtCancelTracking = 1000007,   // none
    eEvtKeyFocusLost = 1000008,     // none
    eEvtSizeLimits = 1000009,       // SizeLimitsEventData
    eEvtIdealSize = 1000010,        // IdealSizeEventData
    eEvtCloseQuery = 1000011,       // BoolQueryEventData
    eEvtDialogCloseQuery = 1000012, // BoolQueryEventData
};

// Modifier flags in key words, mouse records and the synchronous state.
enum eModifier : uint32_t {
    eModShift = 0x10000000,
    eModCommand = 0x20000000,
    eModControl = 0x40000000,
    eModOption = 0x80000000,
    eModAll = 0xF0000000,
};

struct MouseEventData : EventData {
    int32_t x = 0; // client coordinates of the receiving window
    int32_t y = 0;
    uint32_t modifiers = 0; // eModifier bits only
};

struct MouseButtonEventData : MouseEventData {
    uint32_t button = 0; // 1 left, 2 right, 4 middle
    uint32_t action = 0; // 1 pressed, 2 released, 3 double-click
};

struct MouseMoveEventData : MouseEventData {};

struct MouseWheelEventData : MouseEventData {
    int32_t delta = 0; // in steps
    static int32_t getDeltaUnit() { return 1; }
};

struct KeyEventData : EventData {
    uint32_t key = 0;         // layer key code of the layout, OR-ed with modifiers
    uint32_t positionKey = 0; // layer key code of the position; 0xFFFFFFFF for none
};

struct KeyDownEventData : KeyEventData {
    bool firstPress = true; // false for automatic repeats
};

struct CharEventData : EventData {
    char character = 0; // Mac Roman
};

struct CommandEventData : EventData {
    explicit CommandEventData(uint32_t cmd) : command(cmd) {}
    uint32_t command;
};

struct CommandExecuteEventData : CommandEventData {
    explicit CommandExecuteEventData(uint32_t cmd) : CommandEventData(cmd) {}
};

struct CommandUpdateEventData : CommandEventData {
    CommandUpdateEventData(uint32_t cmd, HMenu* m) : CommandEventData(cmd), menu(m) {}
    HMenu* menu;

    // Act on the item with this command in the menu.
    void enableItem(bool enable);
    void checkItem(bool check);
    void setItemText(const char* text);
};

// Timer tick (event 2).
struct TimerEventData : EventData {
    HEventTimer timer = nullptr;
    int32_t period = 0; // milliseconds
};

// Yes/no queries (10002, 1000011, 1000012): true on entry, a receiver
// clears it to refuse.
struct BoolQueryEventData : EventData {
    bool allowed = true;
};

struct OpenDocumentEventData : EventData {
    GP::FileName* document = nullptr;
};

// Size limits query (1000009); all zero on entry.
struct SizeLimitsEventData : EventData {
    uint32_t flags = 0; // bit 0 minimum given, bit 1 maximum given
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
};

// Ideal size query (1000010): the ideal client size, (0, 0) on entry; it
// counts only when a receiver answered true.
struct IdealSizeEventData : EventData {
    int32_t width = 0;
    int32_t height = 0;
};

struct DragDropEventData : EventData {
    uint32_t format = 0;
    DragDropData* data = nullptr;
    bool carry = false; // set by the provider in 1302, carried into 1301
};

// Drag over (1300).
struct DragDropRequestEventData : DragDropEventData {
    int32_t x = 0;
    int32_t y = 0;
    EventTarget* target = nullptr; // out: the receiver that accepts
    void* cursor = nullptr;        // out: the cursor to show, null for the default
};

// Drop (1301).
struct DragDropReceiveEventData : DragDropEventData {
    int32_t x = 0;
    int32_t y = 0;
    EventTarget* target = nullptr;
    void* reserved = nullptr;
};

struct DragDropGetDataEventData : DragDropEventData {};
struct DragDropLeavedEventData : DragDropEventData {};
struct DragDropFinishedEventData : DragDropEventData {};

} // namespace QZ::UIA
