#include "uia/src/Services/HMenuBar_UIA.h"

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
        item.subMenuId = kApplicationMenuId;
        bar.insert(before, item);
    }
    return HMenu(menu);
}

} // namespace QZ::UIA
