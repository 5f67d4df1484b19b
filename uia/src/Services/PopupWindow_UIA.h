// Floating windows: menus, hints, splash screens. The window system's part
// of the layer creates their platform windows.
#pragma once

#include "uia/src/Services/Window_UIA.h"

namespace QZ::UIA {

class PopupWindow : public Window {};

} // namespace QZ::UIA
