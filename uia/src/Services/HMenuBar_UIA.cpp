/*
 * Ties the HMenu handle to a menu bar: the current one, or an empty one made for a plug-in. For a
 * plug-in the calls go in order: createForMacPluginPopup, setPluginMBar, then resetPluginMBar; the
 * last two do nothing without a bundle.
 */
#include "uia/src/Services/HMenuBar_UIA.h"

#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/PlatformMenu_UIA.h"

#include <algorithm>

namespace QZ::UIA {

using DETAIL::PlatformMenu;
using DETAIL::PlatformMenuItem;

int HMenuBar::create()
{
    PlatformMenu& bar = PlatformMenu::getMenuBar();
    bar.getItems().clear();
    m_pMenu = &bar;
    m_bMenuBar = true;
    return 0;
}

void HMenuBar::createForMacPluginPopup(unsigned int)
{
    const Application* app = Application::getApplication();
    const AppModule* module = app ? app->getAppModule() : nullptr;
    // Stays null without an application or a module, and then no bar is made either.
    m_pPluginBundle = module ? module->getBundle() : nullptr;
    if (m_pPluginBundle)
        m_pMenu = new PlatformMenu(0, "");
    m_bMenuBar = true;
}

void HMenuBar::setPluginMBar()
{
    if (m_pPluginBundle && m_pMenu)
        m_pSavedMenuBar = PlatformMenu::setCurrentMenuBar(m_pMenu);
}

void HMenuBar::resetPluginMBar()
{
    if (!m_pPluginBundle || !m_pSavedMenuBar)
        return;
    PlatformMenu::setCurrentMenuBar(m_pSavedMenuBar);
    // Forgotten, so a second reset cannot bring an old bar back.
    m_pSavedMenuBar = nullptr;
}

HMenu HMenuBar::getApplicationMenu()
{
    PlatformMenu* menu = PlatformMenu::find(kApplicationMenuId);
    if (!menu) {
        menu = new PlatformMenu(kApplicationMenuId, "\xF0");
        PlatformMenu::insert(menu);
        auto& bar = PlatformMenu::getMenuBar().getItems();
        auto before = std::find_if(bar.begin(), bar.end(), [](const PlatformMenuItem& i) { return i.subMenuId == 1; });
        PlatformMenuItem item;
        item.text = menu->getTitle();
        // The bar names the menu by ID only; the menu itself was registered above, where find
        // looks it up.
        item.subMenuId = kApplicationMenuId;
        bar.insert(before, item);
    }
    return HMenu(menu);
}

} // namespace QZ::UIA
