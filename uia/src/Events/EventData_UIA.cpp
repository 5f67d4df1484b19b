/*
 * Lets the handler of a command update change the menu item whose id is the event's command;
 * without a menu the calls do nothing.
 */
#include "uia/src/Events/EventData_UIA.h"

#include "uia/src/Services/HMenu_UIA.h"

namespace QZ::UIA {

void CommandUpdateEventData::enableItem(bool enable)
{
    if (menu)
        menu->enableItemId(int(command), enable);
}

void CommandUpdateEventData::checkItem(bool check)
{
    if (menu)
        menu->checkItemId(int(command), check);
}

void CommandUpdateEventData::setItemText(const char* text)
{
    if (menu)
        menu->setItemTextID(int(command), text);
}

} // namespace QZ::UIA
