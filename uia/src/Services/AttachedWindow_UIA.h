// A window object over a native window that someone else owns (the host's
// plug-in window): it reads that window's geometry and serves as the parent
// of the editor window, and receives no events. The host's window is never
// changed by attaching or detaching.
#pragma once

#include "uia/src/Services/Window_UIA.h"

namespace QZ::UIA {

class AttachedWindow : public Window {
public:
    ~AttachedWindow() override;

    // Makes the platform part over the native window; with a null handle,
    // or one the window system does not know, the window stays without one
    // (false).
    bool attach(void* nativeWindow);
    // Ends the platform part; nothing without one.
    void detach();
};

} // namespace QZ::UIA
