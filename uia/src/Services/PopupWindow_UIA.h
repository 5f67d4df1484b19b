// Floating windows: menus, hints, palettes, splash screens.
#pragma once

#include "uia/src/Services/Window_UIA.h"

namespace QZ::UIA {

class PopupWindow : public Window {
public:
    // Makes the platform window, hidden, from the creation data and the
    // style: 0x80 no frame, 0x08 a small title bar, 0x02 a size box, 0x100
    // above the other windows. It floats over the application's main
    // window. False when no platform window can be made.
    bool create(const CreateData& data);
};

} // namespace QZ::UIA
