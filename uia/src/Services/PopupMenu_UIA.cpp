/*
 * Brackets the life of one context menu: the constructor sets the plug-in menu bar and the
 * temporary flag, and the destructor destroys any menu still held before it undoes both.
 */
#include "uia/src/Services/PopupMenu_UIA.h"

#include "uia/src/Events/Application_UIA.h"

namespace QZ::UIA {

PopupMenu::PopupMenu()
{
    if (Application* app = Application::getApplication())
        app->getMenu().setPluginMBar();
    s_bIsTempPopUp = true;
}

PopupMenu::~PopupMenu()
{
    if (m_pMenu)
        destroy(true);
    s_bIsTempPopUp = false;
    if (Application* app = Application::getApplication())
        app->getMenu().resetPluginMBar();
}

} // namespace QZ::UIA
