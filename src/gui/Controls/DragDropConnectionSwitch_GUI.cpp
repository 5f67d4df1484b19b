#include "src/gui/Controls/DragDropConnectionSwitch_GUI.h"

#include "uia/src/Events/DragDropManager_UIA.h"

namespace QZ::VANE::GUI {

void DragDropConnectionSwitch::staticInit()
{
    if (s_uModulationConnectionHandle == 0)
        s_uModulationConnectionHandle = QZ::UIA::DragDropManager::registerFormat(kModulationConnectionFormat);
}

} // namespace QZ::VANE::GUI
