// A window that lives inside another one (the editor inside the host's
// window derives from it).
#pragma once

#include "uia/src/Services/Window_UIA.h"

namespace QZ::UIA {

class ChildWindow : public Window {};

} // namespace QZ::UIA
