// The splash's window: a frameless popup that takes the size of its forms
// and repaints at once when asked.
#pragma once

#include "uia/src/Services/PopupWindow_UIA.h"
#include "xgl/src/Windows/Window_XGL.h"

namespace QZ::XGL {

class SplashWindow2 : public Window<UIA::PopupWindow> {
public:
    using Window<UIA::PopupWindow>::Window;
    using Window<UIA::PopupWindow>::create;

    // A frameless popup (style 0x80) at the position, over the parent, as
    // large as the forms its form manager holds now.
    bool create(UIA::Window* parent, const GP::Point& position);
    // Paints the invalid part of the window now, then dispatches the events
    // already waiting (and only those) while the splash holds the input of
    // the older windows.
    void forceRedraw();
};

} // namespace QZ::XGL
