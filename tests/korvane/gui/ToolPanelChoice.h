// A choice in a tool panel's button menu, made as the user makes it: the
// entry at the position of the button's popup menu selected, which reports
// it to the button and the button to the panel.
#pragma once

#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Controls/ButtonMenuControl_XGL.h"
#include "xgl/src/Controls/PopupMenu_XGL.h"

namespace tool_panel_test {

inline bool choose(QZ::XGL::ButtonMenuControl& menu, int32_t position)
{
    QZ::XGL::PopupMenu& popup = menu.getPopupMenu();
    return popup.selectEntry(&popup, position, QZ::UIA::eEvtMouseButton, nullptr);
}

} // namespace tool_panel_test
