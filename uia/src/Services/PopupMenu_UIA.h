// One context menu on the stack: while it exists, new popups keep the menu
// IDs they ask for and the application's menu bar is in plug-in mode. Its
// destructor disposes of the menu with its sub-menus.
#pragma once

#include "uia/src/Services/HPopupMenu_UIA.h"

namespace QZ::UIA {

class PopupMenu : public HPopupMenu {
public:
    PopupMenu();
    ~PopupMenu() override;
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;
};

} // namespace QZ::UIA
