// The document window of the program running on its own.
#pragma once

#include "uia/src/Services/MainWindow_UIA.h"

namespace QZ::UIA {

class StandaloneWindow : public MainWindow {
public:
    // Makes the platform window, hidden (the caller shows it), from the
    // creation data and the style: 0x80 no frame, 0x08 a thin border, 0x01
    // no zoom box and no resizing, 0x20 no close box, 0x100 above the other
    // windows. The window becomes the application's main window and the
    // menus switch to the application's menu bar. False when no platform
    // window can be made.
    bool create(const CreateData& data);
};

} // namespace QZ::UIA
