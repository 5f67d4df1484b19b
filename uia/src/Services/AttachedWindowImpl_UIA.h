// The attached window's platform part: a view on the host's window that
// only answers geometry. It hears none of the window's events and never
// changes the window; detaching ends the view and leaves the window as it
// is.
#pragma once

#include "uia/src/Services/WindowImplStandAlone_UIA.h"

namespace QZ::UIA::DETAIL {

class AttachedWindowImpl : public WindowImplStandAlone<WindowImpl> {
public:
    using WindowImplStandAlone::WindowImplStandAlone;

    // Adopts the native window of the handle; false when it is not there.
    bool attach(void* nativeWindow);
    // Releases the view as on disposal (no destroyed event) and deletes
    // the part.
    void detach();
    void destroy() override { detach(); }
};

} // namespace QZ::UIA::DETAIL
