// A window object over a native window that someone else owns (the host's
// plug-in window). The window system's part of the layer attaches it.
#pragma once

#include "uia/src/Services/Window_UIA.h"

namespace QZ::UIA {

class AttachedWindow : public Window {};

} // namespace QZ::UIA
