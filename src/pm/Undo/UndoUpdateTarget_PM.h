// A receiver of the undo buffer's update events (the tool bar's undo and redo
// buttons, the audio class). Events are delivered synchronously on the thread
// that changed the buffer; receivers only mark themselves for a refresh.
// The window layer's event targets take part through a small adapter that
// forwards to their own sendEvent.
#pragma once

#include <cstdint>

namespace QZ::PM {

class UndoUpdateTarget {
public:
    enum eUpdateEvent : uint32_t {
        eCommandAdded = 11305,  // a command was recorded on the undo stack
        eRedone = 11306,        // a redo succeeded
        eUndone = 11307,        // an undo succeeded
        eDone = 11308,          // a command was performed, recorded or not
        eLockReleased = 11309,  // the buffer's lock depth returned to 0
    };

    virtual ~UndoUpdateTarget() = default;
    // Returns whether the event was handled; the undo buffer ignores it.
    virtual bool sendEvent(uint32_t id) = 0;
};

} // namespace QZ::PM
