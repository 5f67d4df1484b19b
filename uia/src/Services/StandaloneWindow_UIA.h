// The document window of the program running on its own. The window
// system's part of the layer creates its platform window.
#pragma once

#include "uia/src/Services/MainWindow_UIA.h"

namespace QZ::UIA {

class StandaloneWindow : public MainWindow {};

} // namespace QZ::UIA
