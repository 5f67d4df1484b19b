/*
 * On a timer event the form reads the CPU usage from the database and writes it into its text
 * panel, then passes the event on to the base form.
 */
#include "src/gui/Bars/StatusBar_GUI.h"

#include "src/database/Database_DB.h"
#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Controls/TextPanelControl_XGL.h"

#include <cstdio>

namespace QZ::VANE::GUI {

bool StatusBar::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    if (event == QZ::UIA::eEvtTimer)
        onTimer(0);
    return QZ::XGL::Form::onEvent(event, data);
}

bool StatusBar::onTimer(uint32_t)
{
    updateCPUUsage();
    return true;
}

void StatusBar::updateCPUUsage()
{
    if (getDatabasePtr() == nullptr)
        return;
    char text[32];
    // The number is padded to three places: 7.4 becomes two blanks and "7 %".
    std::snprintf(text, sizeof text, "%3.0f %%", double(getDatabasePtr()->getCPUUsage()));
    if (auto* label = dynamic_cast<QZ::XGL::TextPanelControl*>(getControl(kCPUText)))
        label->setText(text);
}

} // namespace QZ::VANE::GUI
