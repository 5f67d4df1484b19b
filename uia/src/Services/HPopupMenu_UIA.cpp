#include "uia/src/Services/HPopupMenu_UIA.h"

#include "uia/src/Services/PlatformMenu_UIA.h"

namespace QZ::UIA {

using DETAIL::PlatformMenu;

bool HPopupMenu::s_bIsTempPopUp = false;
int32_t HPopupMenu::s_iLastMenuID = 1;
int32_t HPopupMenu::s_iSetSelectedCmdID = 0;
int32_t HPopupMenu::s_iSetSelectedMenuWord = 0;

PlatformMenu* HPopupMenu::create(int wantedId)
{
    int32_t id = wantedId;
    if (!s_bIsTempPopUp && PlatformMenu::find(id)) {
        for (int32_t candidate = s_iLastMenuID + 1; candidate > 0 && candidate <= kLastMenuId; ++candidate) {
            if (!PlatformMenu::find(candidate)) {
                id = candidate;
                s_iLastMenuID = candidate;
                break;
            }
        }
    }
    m_pMenu = new PlatformMenu(id, "HPopupMenu");
    PlatformMenu::insert(m_pMenu);
    m_nMenuId = id;
    m_bMenuBar = false;
    m_nItemCount = 0;
    return m_pMenu;
}

} // namespace QZ::UIA
