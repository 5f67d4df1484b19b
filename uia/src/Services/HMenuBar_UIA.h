// The application's menu bar wrapper.
#pragma once

#include "uia/src/Services/HMenu_UIA.h"

namespace QZ::UIA {

class HMenuBar : public HMenu {
public:
    static constexpr int32_t kApplicationMenuId = -28673;

    HMenuBar() = default;

    // Clears the menu bar and takes it as the handle.
    int create();
    // The menu bar a plug-in shows while its popup runs: when the current
    // module has a bundle, a menu bar of its own (empty: bundles carry no
    // menu-bar resources here). The ID is that of the resource it stands for.
    void createForMacPluginPopup(unsigned int menuBarId);
    // With a plug-in bundle only: makes the own menu bar current and keeps
    // the one it replaces; reset puts that one back.
    void setPluginMBar();
    void resetPluginMBar();
    // The application menu (created with the title 0xF0 before the menu
    // with ID 1, or at the end, when it does not exist yet).
    static HMenu getApplicationMenu();

private:
    DETAIL::PlatformMenu* m_pSavedMenuBar = nullptr;
    void* m_pPluginBundle = nullptr;
};

} // namespace QZ::UIA
